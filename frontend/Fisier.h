// Unit Fisier: the input file viewer TForm2, a stay-on-top read-only text
// window whose outer size stays between 400 x 150 and 600 x 300.
#pragma once

#include "forms/Form.h"
#include "forms/Memo.h"

class TForm2 : public TForm
{
  public:
    TMemo *Memo1;

    explicit TForm2(TComponent *Owner);

    void Memo1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void WMGetMinMaxInfo(TMinMaxInfo &Info) override;
};

extern TForm2 *Form2;
