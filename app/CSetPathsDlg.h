#pragma once
// CSetPathsDlg: the modal "Set Paths" dialog (159) over the frame's data folders, edited in
// place: eleven folder fields, "Defaults" (the data root's default sub-folders), "Set or Create
// All Paths..." (a root chosen in the folder dialog, made when the user agrees, with its
// sub-folders) and OK, which takes the fields only when every folder exists; the first missing
// one is named and the dialog stays open. Controls carry their dialog ids. GUI thread only.
#include <QDialog>
#include <string>

#include "app/DataPaths.h"

class CSetPathsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 159;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kDefaultsButton = 1994,
        kSetOrCreateButton = 2269,
    };
    // The field of each folder, by DataFolder index.
    static int FieldId(DataFolder folder);

    // `paths` is the frame's record, written on OK; `dataRoot` ends with "/".
    CSetPathsDlg(QWidget* parent, DataPaths* paths, std::string dataRoot);

    int DoModal();
    void OnInitDialog();
    void OnDefaults();
    void OnSetOrCreate();
    void OnOK();

private:
    void FillFields(const std::string& root);

    DataPaths* m_pPaths;
    std::string m_DataRoot;
};
