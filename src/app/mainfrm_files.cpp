// Open and Save of .ucd files in the window, also of a file named at start or dropped on it.

#include "main.h"

#include <QFileInfo>

void TMainFrm::OpenBtnClick() {
    if (!mayDropEdits())
        return;
    if (const QString name = files->askOpenFile(); !name.isEmpty())
        LoadUcdFile(name);
}

void TMainFrm::SaveBtnClick() {
    files->saveAs();
}

bool TMainFrm::LoadUcdFile(const QString &fileName) {
    return files->load(fileName);
}

void TMainFrm::openFile(const QString &fileName) {
    LoadUcdFile(QFileInfo(fileName).absoluteFilePath());
}
