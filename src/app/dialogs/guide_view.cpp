#include "guide_view.h"

#include "app/widgets/screen_fit.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

GuideView::GuideView(QWidget *parent, const QString &title) : QDialog(parent) {
    setObjectName(QStringLiteral("GuideView"));
    setWindowTitle(title);
    // A window beside the main one, not in front of it: the guide is read while working.
    setModal(false);
    auto *column = new QVBoxLayout(this);
    text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("GuideBrowser"));
    text->setAccessibleName(title);
    // A place in the guide is followed; a web address opens in the desktop's browser; a file of
    // the source tree (the README, the developer's notes) is not built in and is not followed.
    text->setOpenLinks(false);
    connect(text, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        const QUrl target = text->source().resolved(link);
        if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(target);
        else if (target.scheme() == QLatin1String("qrc") && QFile::exists(u':' + target.path()))
            text->setSource(target, QTextDocument::MarkdownResource);
    });
    // The guide and its pictures are the program's own resources: no file beside the program
    // is needed.
    text->setSource(QUrl(QStringLiteral("qrc:/guide/guide.md")), QTextDocument::MarkdownResource);
    column->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("GuideCloseBtn"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    column->addWidget(buttons);
    // Room for the guide's lines and pictures, no larger than the screen.
    resize(760, 640);
    KeepOnScreen(this);
}
