// Unit Fisier: the input file viewer.
#include "Fisier.h"

TForm2 *Form2 = nullptr;

TForm2::TForm2(TComponent *Owner) : TForm(Owner)
{
    SetBounds(this, 569, 502, 236, 169);
    SetStayOnTop();

    Memo1 = new TMemo(this);
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(ssVertical);
    SetAlign(Memo1, TAlign::alClient);
    Memo1->OnMouseDown = [this](TObject *Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y) { Memo1MouseDown(Sender, Button, Shift, X, Y); };
    Memo1->DestroyCaret();
}

// The click may give the text the focus; it gets no caret all the same.
void TForm2::Memo1MouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    Memo1->DestroyCaret();
}

void TForm2::WMGetMinMaxInfo(TMinMaxInfo &Info)
{
    Info.MinTrackSize = {400, 150};
    Info.MaxTrackSize = {600, 300};
}
