// The file open and save dialogs: Qt's own file dialog, with the mask as the proposed name
// and as the filter, and entries read by the layer's rules (ResolveDialogEntry).
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include "win/common_dialogs.h"
#include "win/qt/qt_front_end.h"
#include "win/qt/qt_text.h"

namespace win::qt {

namespace {

// The files a mask offers: its extension without regard to letter case, and longer
// extensions that begin with it ("*.HTM" offers index.html), as MaskMatches says.
// Directories are always offered, to browse into.
class MaskFilter : public QSortFilterProxyModel {
  public:
    explicit MaskFilter(QObject* parent) : QSortFilterProxyModel(parent) {}
    void SetMask(std::string mask) {
        mask_ = std::move(mask);
        invalidateFilter();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files == nullptr) {
            return true;
        }
        QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || MaskMatches(mask_, Bytes(files->fileName(index)));
    }

  private:
    std::string mask_;
};

// Icons and types of the files listed, from their names alone: a dialog never reads the
// files it lists (a read of /proc/kmsg would block for ever).
class IconsFromNames : public QAbstractFileIconProvider {
  public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir()) {
            return icon(QAbstractFileIconProvider::Folder);
        }
        QIcon themed = QIcon::fromTheme(MimeOf(info).iconName());
        return themed.isNull() ? icon(QAbstractFileIconProvider::File) : themed;
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) {
            return QStringLiteral("Folder");
        }
        QMimeType mime = MimeOf(info);
        return mime.isDefault() ? QStringLiteral("File") : mime.comment();
    }

  private:
    QMimeType MimeOf(const QFileInfo& info) const {
        QList<QMimeType> types = mimes_.mimeTypesForFileName(info.fileName());
        return types.isEmpty() ? mimes_.mimeTypeForName(QStringLiteral("application/octet-stream"))
                               : types.first();
    }
    QMimeDatabase mimes_;
};

const QString kAllFiles = QStringLiteral("All files (*)");

// The part of a mask that filters: the mask itself when its name has a wildcard, else
// "*" and its extension ("index.HTM" lists like "*.HTM").
std::string FilterOf(const std::string& mask) {
    std::string name = mask.substr(0, mask.find('.'));
    if (name.find_first_of("*?") != std::string::npos) {
        return mask;
    }
    std::string ext = MaskExtension(mask);
    return ext.empty() ? "*" : "*." + ext;
}

class FileDialog : public QFileDialog {
  public:
    FileDialog(QWidget* owner, const FileDialogRequest& request, const std::string& directory)
        : QFileDialog(owner, Q(request.Caption)), request_(request), mask_(request.InitialName) {
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::DontConfirmOverwrite);  // the layer asks (ConfirmChoice)
        setFileMode(QFileDialog::AnyFile);
        setAcceptMode(request.Kind == FileDialogKind::Save ? QFileDialog::AcceptSave
                                                           : QFileDialog::AcceptOpen);
        static IconsFromNames icons;  // outlives every dialog's model, which uses it
        setIconProvider(&icons);
        filter_ = new MaskFilter(this);
        setProxyModel(filter_);
        setDirectory(Q(directory));
        ShowMask();
        QObject::connect(this, &QFileDialog::filterSelected, this, [this](const QString& f) {
            filter_->SetMask(f == kAllFiles ? "*.*" : FilterOf(mask_));
            ClearModelFilters();
        });
        // Big enough to show the Size, Type and Date columns whole.
        QSize size(820, 480);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            size = size.boundedTo(screen->availableSize());
        }
        resize(size);
        if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
            details->header()->resizeSection(0, size.width() / 3);
        }
    }

    const std::optional<std::string>& Chosen() const { return chosen_; }

    void accept() override {
        QLineEdit* name = NameField();
        std::string entry = name != nullptr ? Bytes(name->text()) : std::string();
        if (entry.empty()) {
            return;
        }
        DialogEntry resolved = ResolveDialogEntry(entry, mask_, Bytes(directory().absolutePath()));
        std::size_t slash = resolved.Path.rfind('/');
        switch (resolved.What) {
            case DialogEntry::Kind::Directory:
                setDirectory(Q(resolved.Path));  // browse there; the mask stays offered
                ShowMask();
                return;
            case DialogEntry::Kind::Mask:
                mask_ = resolved.Path.substr(slash + 1);
                setDirectory(Q(resolved.Path.substr(0, slash == 0 ? 1 : slash)));
                ShowMask();
                return;
            case DialogEntry::Kind::File:
                if (!ConfirmChoice(request_, resolved.Path)) {
                    return;  // No: the dialog stays
                }
                chosen_ = resolved.Path;
                QDialog::accept();
                return;
        }
    }

  private:
    QLineEdit* NameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    void ShowMask() {
        std::string filter = FilterOf(mask_);
        filter_->SetMask(filter);
        setNameFilters({Q(filter), kAllFiles});
        ClearModelFilters();
        if (QLineEdit* name = NameField()) {
            name->setText(Q(ProposedName(mask_, Bytes(directory().absolutePath()))));
        }
    }

    // The mask filters through MaskFilter; the model's own (case-blind, exact extension)
    // filter would hide index.html from "*.HTM".
    void ClearModelFilters() {
        if (auto* files = qobject_cast<QFileSystemModel*>(filter_->sourceModel())) {
            files->setNameFilters({});
        }
    }

    FileDialogRequest request_;
    std::string mask_;
    MaskFilter* filter_ = nullptr;
    std::optional<std::string> chosen_;
};

}  // namespace

std::optional<std::string> QtFrontEnd::ShowFileDialog(const FileDialogRequest& request) {
    FileDialog dialog(Form(request.Owner), request, directory_);
    dialog.setWindowModality(Qt::ApplicationModal);
    QPointer<QWidget> active = QApplication::activeWindow();
    dialog.exec();
    if (active != nullptr) {
        active->activateWindow();
    }
    Wake();
    std::optional<std::string> chosen = dialog.Chosen();
    if (chosen) {
        std::size_t slash = chosen->rfind('/');
        directory_ = chosen->substr(0, slash == 0 ? 1 : slash);
    }
    return chosen;
}

}  // namespace win::qt
