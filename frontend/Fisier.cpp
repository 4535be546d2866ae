// Unit Fisier: the input file viewer.
#include "Fisier.h"

#include "Main.h"

#include <cstring>

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *Owner) : TForm(Owner)
{
    setGeometry(569, 502, 236, 169);
    SetStayOnTop();
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };

    Memo1 = new TMemo(this);
    Memo1->setReadOnly(true);
    Memo1->SetScrollBars(ssVertical);
    SetAlign(Memo1, TAlign::alClient);
    Memo1->OnMouseDown = [this](TObject *Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y) { Memo1MouseDown(Sender, Button, Shift, X, Y); };
    Memo1->DestroyCaret();
}

// Closing the viewer forgets the chosen input.
void TForm2::FormClose(TObject *, TCloseAction &)
{
    std::strcpy(Form1->InputFileName, "-no-file-");
}

// The click may give the text the focus; it gets no caret all the same.
void TForm2::Memo1MouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    Memo1->DestroyCaret();
}

void TForm2::WMGetMinMaxInfo(TMinMaxInfo &Info)
{
    Info.MinTrackSize = QSize(400, 150);
    Info.MaxTrackSize = QSize(600, 300);
}
