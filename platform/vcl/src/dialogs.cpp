#include "vcl/dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>

#include "box_windows.h"
#include "qt_util.h"
#include "vcl/box_answerer.h"
#include "vcl/forms.h"

namespace {

// Asks the test responder, when there is one; true when it answered.
bool Respond(Testing::BoxKind kind, TComponent* dialog, const String& caption, bool& accepted) {
    Testing::BoxAnswerer* responder = Testing::BoxAnswerer::Current();
    if (responder == nullptr) return false;
    Testing::Request request{kind, caption, "", 0, nullptr, dialog};
    // Set beforehand, so a responder that leaves the field alone counts as a cancel.
    request.accepted = false;
    responder->Respond(request);
    accepted = request.accepted;
    return true;
}

// Brings "*.txt", ".txt" and "txt" to the same "txt".
String ExtensionOf(const String& defaultExt) {
    String ext = defaultExt;
    if (ext.rfind("*.", 0) == 0) ext = ext.substr(2);
    if (!ext.empty() && ext[0] == '.') ext = ext.substr(1);
    return ext;
}

// "Text (*.txt)|*.TXT|All|*.*" as Qt's filters: "Text (*.txt) (*.TXT)".
QStringList QtFilters(const String& filter) {
    QStringList parts = ToQ(filter).split(QLatin1Char('|'));
    QStringList result;
    // Walks in pairs of description and patterns. A last part without a partner is dropped, so an
    // empty filter gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already ends in its patterns is shown as it is.
        const QString shown = QLatin1Char('(') + patterns + QLatin1Char(')');
        if (parts[i].trimmed().endsWith(shown, Qt::CaseInsensitive))
            result << parts[i];
        else
            result << parts[i] + QLatin1Char(' ') + shown;
    }
    return result;
}

// The file lists' sizes, folder type and dates as the Russian system writes them (Qt's list
// writes sizes and dates in the language of the process's locale and has no Russian name for a
// folder).
class RussianFileList : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        constexpr int kSizeColumn = 1;
        constexpr int kTypeColumn = 2;
        constexpr int kDateColumn = 3;
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files != nullptr) {
            const QModelIndex file = mapToSource(index);
            const QLocale russian(QLocale::Russian, QLocale::Russia);
            if (index.column() == kSizeColumn && !files->isDir(file))  // whole kilobytes
                return russian.toString((files->size(file) + 1023) / 1024) + QStringLiteral(" КБ");
            if (index.column() == kTypeColumn && files->isDir(file))
                return QStringLiteral("Папка с файлами");
            if (index.column() == kDateColumn)
                return russian.toString(files->lastModified(file), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own dialog (the system's would ignore the window's flags), placed as every box is.
template <class Dialog>
void PrepareDialog(Dialog& dialog) {
    dialog.setOption(Dialog::DontUseNativeDialog);
    PlaceBox(&dialog);
}

// The family's own name of the style nearest to the font's weight and slant. The dialog finds
// the font's style by that name (a style named by weight alone is in the user's language).
QString StyleOf(const QString& family, const QFont& font) {
    QString best;
    int bestDistance = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style) != font.italic()) continue;
        const int distance = std::abs(QFontDatabase::weight(family, style) - font.weight());
        if (best.isEmpty() || distance < bestDistance) {
            best = style;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

// Appends the default extension to a name that has none: with "txt", "report" becomes
// "report.txt", while "v1.2" stays as it is because ".2" counts as an extension.
String TOpenDialog::WithDefaultExt(const String& name) const {
    const String ext = ExtensionOf(DefaultExt);
    if (ext.empty() || name.empty()) return name;
    if (std::filesystem::path(name).has_extension()) return name;
    return name + "." + ext;
}

bool TOpenDialog::Execute() {
    bool accepted = false;
    if (Respond(Saving() ? Testing::BoxKind::Save : Testing::BoxKind::Open, this, Title, accepted))
        return accepted;
    Application->Initialize();
    QFileDialog dialog;
    PrepareDialog(dialog);
    // Without a title of its own the dialog has the system's.
    if (Title.empty())
        dialog.setWindowTitle(Saving() ? QStringLiteral("Сохранить как")
                                       : QStringLiteral("Открыть"));
    else
        dialog.setWindowTitle(ToQ(Title));
    dialog.setProxyModel(new RussianFileList(&dialog));
    dialog.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !Options.Contains(ofOverwritePrompt));
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const QStringList filters = QtFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[FilterIndex - 1]);
    }
    dialog.setDefaultSuffix(ToQ(ExtensionOf(DefaultExt)));
    if (!InitialDir.empty()) dialog.setDirectory(ToQ(InitialDir));
    if (!FileName.empty()) dialog.selectFile(ToQ(FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = WithDefaultExt(FromQ(dialog.selectedFiles().first()));
    FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

TFontDialog::TFontDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), font_(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
    bool accepted = false;
    if (Respond(Testing::BoxKind::Font, this, "", accepted)) return accepted;
    Application->Initialize();
    // The dialog lists the installed families: a name that is none of them is shown as the
    // family the screen uses for it, and stays when that family is confirmed.
    QFont shown = ToQPointFont(*font_);
    const QString family = QFontInfo(shown).family();
    shown.setFamily(family);
    shown.setStyleName(StyleOf(family, shown));
    QFontDialog dialog(shown);
    PrepareDialog(dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    const String name = font_->Name();
    FromQFont(dialog.selectedFont(), *font_);
    if (dialog.selectedFont().family() == family) font_->SetName(name);
    return true;
}

bool TColorDialog::Execute() {
    bool accepted = false;
    if (Respond(Testing::BoxKind::Color, this, "", accepted)) return accepted;
    Application->Initialize();
    QColorDialog dialog(ToQColor(Color));
    PrepareDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid()) return false;
    Color = FromQColor(dialog.selectedColor());
    return true;
}

// ---- find dialog

class TFindDialogWindow : public QDialog {
  public:
    // parent: the window of the form that owns the dialog, so that the dialog takes input
    // while that form is modal.
    TFindDialogWindow(TFindDialog* owner, QWidget* parent) : QDialog(parent), owner_(owner) {
        // The widgets are created without a parent; the layouts hand them to this window, which
        // deletes them. The pointers kept as members do not own them.
        setWindowTitle(QStringLiteral("Найти"));
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Что:")));
        text_ = new QLineEdit;
        row->addWidget(text_);
        auto* next = new QPushButton(QStringLiteral("&Найти далее"));
        auto* cancel = new QPushButton(QStringLiteral("Отмена"));
        row->addWidget(next);
        layout->addLayout(row);
        auto* options = new QHBoxLayout;
        wholeWord_ = new QCheckBox(QStringLiteral("Только слово &целиком"));
        matchCase_ = new QCheckBox(QStringLiteral("С &учетом регистра"));
        up_ = new QRadioButton(QStringLiteral("&Вверх"));
        down_ = new QRadioButton(QStringLiteral("В&низ"));
        options->addWidget(wholeWord_);
        options->addWidget(matchCase_);
        options->addWidget(up_);
        options->addWidget(down_);
        options->addWidget(cancel);
        layout->addLayout(options);
        connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
        connect(cancel, &QPushButton::clicked, this, [this] { owner_->CloseDialog(); });
    }

    // Loads the controls from the owner's text and options, overwriting what the user had set. A
    // hidden or disabled box still gets its check mark, and FindNext reads it like the others.
    void Prepare() {
        const TFindOptions o = owner_->Options;
        text_->setText(ToQ(owner_->FindText()));
        wholeWord_->setChecked(o.Contains(frWholeWord));
        wholeWord_->setVisible(!o.Contains(frHideWholeWord));
        wholeWord_->setEnabled(!o.Contains(frDisableWholeWord));
        matchCase_->setChecked(o.Contains(frMatchCase));
        matchCase_->setVisible(!o.Contains(frHideMatchCase));
        matchCase_->setEnabled(!o.Contains(frDisableMatchCase));
        down_->setChecked(o.Contains(frDown));
        up_->setChecked(!o.Contains(frDown));
        up_->setVisible(!o.Contains(frHideUpDown));
        down_->setVisible(!o.Contains(frHideUpDown));
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        QDialog::closeEvent(event);
        // CloseDialog ignores a second call, so OnClose runs once however the window was closed.
        owner_->CloseDialog();
    }

  private:
    void FindNext() {
        TFindOptions options = owner_->Options;
        // Takes out the three flags the window controls and puts back those that are checked. The
        // other flags, such as the hide and disable ones, pass through.
        options >> frWholeWord >> frMatchCase >> frDown;
        if (wholeWord_->isChecked()) options << frWholeWord;
        if (matchCase_->isChecked()) options << frMatchCase;
        if (down_->isChecked()) options << frDown;
        owner_->FindNext(FromQ(text_->text()), options);
    }

    TFindDialog* owner_;
    QLineEdit* text_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QRadioButton* up_;
    QRadioButton* down_;
};

TFindDialog::TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TFindDialog::~TFindDialog() {
    // The destroyed handler writes to window_, so the window has to go while this object still
    // exists. When the form has already deleted it, window_ is null and nothing happens.
    delete window_;
}

bool TFindDialog::Execute() {
    Application->Initialize();
    if (window_ == nullptr) {
        auto* form = dynamic_cast<TCustomForm*>(Owner());
        window_ = new TFindDialogWindow(this, form != nullptr ? form->Widget() : nullptr);
        // The form's window takes the dialog with it.
        QObject::connect(window_, &QObject::destroyed, window_, [this] { window_ = nullptr; });
    }
    window_->Prepare();
    KeepAboveStayOnTopForms(window_);
    showing_ = true;
    window_->show();
    return true;
}

void TFindDialog::CloseDialog() {
    if (!showing_) return;
    // Cleared before hiding and before OnClose, so a call back into CloseDialog from either
    // returns at once.
    showing_ = false;
    if (window_ != nullptr) window_->hide();
    if (OnClose) Application->Guard(this, [this] { OnClose(this); });
}

bool TFindDialog::Showing() const {
    return showing_;
}

void TFindDialog::SetFindText(const String& text) {
    findText_ = text;
    // This also resets the check boxes to Options, even while the window is open.
    if (window_ != nullptr) window_->Prepare();
}

void TFindDialog::FindNext(const String& text, TFindOptions options) {
    findText_ = text;
    // Text and options are stored before OnFind runs, because the handler is given just the dialog
    // and reads them from it.
    Options = options << frFindNext;
    if (OnFind) Application->Guard(this, [this] { OnFind(this); });
}
