#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QString>

#include "ui/form1.h"

namespace quillfen {

// Points the window's search at `root` with only the custom box ticked,
// holding `masks`: the search the window benchmarks start with a mask text.
inline void SetCustomSearch(TForm1& form, const QString& root, const QString& masks) {
  form.edtDir->setText(root);
  for (QCheckBox* box : {form.cbx1, form.cbx2, form.cbx3, form.cbx4, form.cbx5, form.cbx6, form.cbx7}) {
    box->setChecked(false);
  }
  form.cbxCustom->setChecked(true);
  form.edtType->setText(masks);
}

}  // namespace quillfen
