#include "win/qt/qt_front_end.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "win/accessories.h"
#include "win/api.h"
#include "win/dialog.h"
#include "win/qt/qt_text.h"
#include "win/text.h"

namespace win::qt {

namespace {

enum Kind { kForm, kButton, kGroupBox, kLabel, kIcon, kPainted, kLineEdit, kTextEdit, kDocument };

const QEvent::Type kPumpEvent = static_cast<QEvent::Type>(QEvent::User + 1);
constexpr int kIconSize = 32;
constexpr int kIdleRepeatMs = 10;
// How often sources with no descriptor for their process's end are looked at.
constexpr int kSourceTimerMs = 50;

Desktop* Desk() {
    return Desktop::Exists() ? &Desktop::Current() : nullptr;
}

const WindowRecord* Rec(HWND hwnd) {
    Desktop* d = Desk();
    return d != nullptr ? d->Info(hwnd) : nullptr;
}

// The letter after a single "&" of a caption, lower-cased; "&&" is a plain "&".
QChar MnemonicOf(const std::string& text) {
    QString q = Q(text);
    for (qsizetype i = 0; i + 1 < q.size(); ++i) {
        if (q[i] == u'&') {
            if (q[i + 1] != u'&') {
                return q[i + 1].toLower();
            }
            ++i;
        }
    }
    return QChar();
}

// A static text shows its mnemonic underlined, as a dialog's label does.
QString LabelText(const std::string& text, Qt::TextFormat* format) {
    QString q = Q(text);
    if (!q.contains(u'&')) {
        *format = Qt::PlainText;
        return q;
    }
    *format = Qt::RichText;
    QString out;
    for (qsizetype i = 0; i < q.size(); ++i) {
        if (q[i] == u'&' && i + 1 < q.size()) {
            ++i;
            QString c = QString(q[i]).toHtmlEscaped();
            out += q[i] == u'&' ? c : "<u>" + c + "</u>";
        } else {
            out += QString(q[i]).toHtmlEscaped();
        }
    }
    return out;
}

// The frame a window's record includes around its client area, as the layer counts it.
QMargins FrameInsets(const WindowRecord& w) {
    int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
    if ((w.Style & WS_CAPTION) == WS_CAPTION) {
        return {bx, GetSystemMetrics(SM_CYCAPTION), bx, by};
    }
    if ((w.Style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0) {
        return {bx, by, bx, by};
    }
    return {};
}

bool IsPushButton(const WindowRecord& w) {
    return EqualNoCase(w.ClassName, "BUTTON") && (w.Style & BS_TYPEMASK) != BS_GROUPBOX;
}

bool IsTextStatic(const WindowRecord& w) {
    std::uint32_t type = w.Style & SS_TYPEMASK;
    return EqualNoCase(w.ClassName, "STATIC") &&
           (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
}

bool TakesInput(HWND hwnd) {
    return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// CR LF in the edit's text is one line end on the screen.
QString ToScreen(const std::string& bytes) {
    QString q = Q(bytes);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(u'\r', u'\n');  // a lone CR breaks the line there too
    return q;
}

std::string FromScreen(const QString& text, bool multiline) {
    if (!multiline) {
        return Bytes(text);
    }
    QString q = text;
    q.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return Bytes(q);
}

// Character position on the screen of a byte offset of the edit's text, and back.
int ScreenPos(const std::string& bytes, std::size_t offset, bool multiline) {
    std::string prefix = bytes.substr(0, std::min(offset, bytes.size()));
    return static_cast<int>((multiline ? ToScreen(prefix) : Q(prefix)).size());
}

std::size_t BytePos(const QString& screen, int pos, bool multiline) {
    return FromScreen(screen.left(pos), multiline).size();
}

// Where each character that a multi-line edit shows begins in its bytes, and the end: CR LF
// is one character there, and so is each byte that is no UTF-8. Empty when the screen has
// another length than this gives, so that nothing is mapped wrongly.
std::vector<std::size_t> ScreenToBytes(const std::string& bytes, qsizetype screenLength) {
    std::vector<std::size_t> starts;
    starts.reserve(static_cast<std::size_t>(screenLength) + 1);
    auto continuation = [&](std::size_t i) {
        return i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
    };
    for (std::size_t i = 0; i < bytes.size();) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        if (bytes.compare(i, 2, "\r\n") == 0) {
            length = 2;
        } else if (lead >= 0xC2 && lead <= 0xF4) {
            std::size_t n = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            std::size_t k = 1;
            while (k < n && continuation(i + k)) {
                ++k;
            }
            length = k == n ? n : 1;
        }
        qsizetype shown = lead < 0x80 ? 1 : Q(bytes.substr(i, length)).size();
        for (qsizetype c = 0; c < shown; ++c) {
            starts.push_back(i);
        }
        i += length;
    }
    starts.push_back(bytes.size());
    if (static_cast<qsizetype>(starts.size()) != screenLength + 1) {
        return {};
    }
    return starts;
}

// Where two screen texts differ: the lengths of their common start and end. The end
// stays after the cursor: what was typed ends there, which settles where a character went
// that repeats its neighbour.
struct Difference {
    qsizetype Prefix = 0;
    qsizetype Suffix = 0;
};

Difference Differ(const QString& before, const QString& after, qsizetype cursor) {
    Difference d;
    qsizetype shorter = std::min(before.size(), after.size());
    qsizetype limit =
        std::min(shorter, after.size() - std::clamp<qsizetype>(cursor, 0, after.size()));
    while (d.Suffix < limit &&
           before[before.size() - 1 - d.Suffix] == after[after.size() - 1 - d.Suffix]) {
        ++d.Suffix;
    }
    if (d.Suffix > 0 && before[before.size() - d.Suffix].isLowSurrogate()) {
        --d.Suffix;  // never between the halves of one character
    }
    while (d.Prefix < shorter - d.Suffix && before[d.Prefix] == after[d.Prefix]) {
        ++d.Prefix;
    }
    if (d.Prefix > 0 && before[d.Prefix - 1].isHighSurrogate()) {
        --d.Prefix;
    }
    return d;
}

// The edit's bytes after the person changed its screen text from before to after: only
// the part that changed is taken from the screen, so the rest keeps its bytes (line ends
// of other kinds, bytes that are no UTF-8). Typed line ends are CR LF.
std::string ApplyScreenEdit(const std::string& bytes, const QString& before, const QString& after,
                            qsizetype cursor) {
    std::vector<std::size_t> starts = ScreenToBytes(bytes, before.size());
    if (starts.empty()) {
        return FromScreen(after, true);
    }
    Difference d = Differ(before, after, cursor);
    std::size_t from = starts[static_cast<std::size_t>(d.Prefix)];
    std::size_t to = starts[static_cast<std::size_t>(before.size() - d.Suffix)];
    return bytes.substr(0, from) +
           FromScreen(after.mid(d.Prefix, after.size() - d.Prefix - d.Suffix), true) +
           bytes.substr(to);
}

}  // namespace

// The visible form of a top-level window: it draws what the window painted, and a close
// from the window manager is the window's WM_CLOSE. An accessory's form has its menu bar
// above the client area, where the children live.
class FormWidget : public QWidget {
  public:
    FormWidget(QtFrontEnd& front, HWND hwnd, QWidget* owner, Qt::WindowFlags flags)
        : QWidget(owner, flags), front_(front), hwnd_(hwnd) {}

    void AddMenuBar(std::span<const MenuItem> items) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        menuBar_ = new QMenuBar(this);
        menuBar_->setNativeMenuBar(false);
        layout->setMenuBar(menuBar_);
        client_ = new QWidget(this);
        layout->addWidget(client_, 1);
        std::map<std::string_view, QMenu*> menus;
        for (const MenuItem& item : items) {
            QMenu*& menu = menus[item.Menu];
            if (menu == nullptr) {
                menu = menuBar_->addMenu(Q(std::string(item.Menu)));
            }
            if (item.Text.empty()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(Q(std::string(item.Text)));
            if (!item.Keys.empty()) {
                action->setShortcut(QKeySequence(Q(std::string(item.Keys))));
                addAction(action);  // the keys work wherever the focus is in the window
            }
            HWND hwnd = hwnd_;
            QObject::connect(action, &QAction::triggered, this, [hwnd, item] {
                HWND target = item.ToEdit ? GetWindow(hwnd, GW_CHILD) : hwnd;
                if (IsWindow(target)) {
                    SendMessage(target, item.Message, item.WParam, 0);
                }
            });
            actions_.push_back(action);
            if (item.ToEdit && editMenu_ == nullptr) {
                editMenu_ = menu;  // the edit's context menu
            }
        }
    }
    QWidget* Client() { return client_; }
    QMenu* EditMenu() { return editMenu_; }
    int MenuHeight() const {
        return menuBar_ != nullptr ? menuBar_->heightForWidth(std::max(1, width())) : 0;
    }
    // A key that one of the menu's items has: the item's message, not the widget's own
    // handling, so the program sees it as it would from the menu.
    bool ClaimsKey(const QKeyEvent* key) const {
        QKeySequence typed(key->keyCombination());
        return std::any_of(actions_.begin(), actions_.end(),
                           [&](const QAction* a) { return a->shortcut() == typed; });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const WindowRecord* w = Rec(hwnd_);
        if (w == nullptr) {
            return;
        }
        QPainter p(this);
        for (const PaintOp& op : w->Painted) {
            front_.PaintIcon(p, op.X, op.Y, op.Icon);
        }
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();  // the window decides, as a program's window does on WM_CLOSE
        if (IsWindow(hwnd_)) {
            SendMessage(hwnd_, WM_CLOSE, 0, 0);
        }
    }
    void moveEvent(QMoveEvent*) override { front_.FormMoved(hwnd_, this); }
    void resizeEvent(QResizeEvent*) override { front_.FormMoved(hwnd_, this); }

  private:
    QtFrontEnd& front_;
    HWND hwnd_;
    QWidget* client_ = this;
    QMenuBar* menuBar_ = nullptr;
    QMenu* editMenu_ = nullptr;
    std::vector<QAction*> actions_;
};

// An icon control: its icon at its top-left corner, at the icon's own size.
class IconWidget : public QWidget {
  public:
    IconWidget(QtFrontEnd& front, HWND hwnd, QWidget* parent)
        : QWidget(parent), front_(front), hwnd_(hwnd) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        if (const WindowRecord* w = Rec(hwnd_); w != nullptr && w->Icon != 0) {
            QPainter p(this);
            front_.PaintIcon(p, 0, 0, w->Icon);
        }
    }

  private:
    QtFrontEnd& front_;
    HWND hwnd_;
};

// Any other child window: what its procedure painted, and a black frame if it is one.
class PaintedWidget : public QWidget {
  public:
    PaintedWidget(QtFrontEnd& front, HWND hwnd, QWidget* parent, bool frame)
        : QWidget(parent), front_(front), hwnd_(hwnd), frame_(frame) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (frame_) {
            p.setPen(Qt::black);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        if (const WindowRecord* w = Rec(hwnd_)) {
            for (const PaintOp& op : w->Painted) {
                front_.PaintIcon(p, op.X, op.Y, op.Icon);
            }
        }
    }

  private:
    QtFrontEnd& front_;
    HWND hwnd_;
    bool frame_;
};

// A group box as dialogs draw it: a thin frame whose top line runs through the middle of
// the title.
class GroupBoxWidget : public QGroupBox {
  public:
    explicit GroupBoxWidget(QWidget* parent) : QGroupBox(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFontMetrics fm(font());
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, fm.height() / 2, -1, -1));
        if (!title().isEmpty()) {
            int x = fm.averageCharWidth();
            QRect text(x, 0, fm.horizontalAdvance(title()) + 2 * 2, fm.height());
            p.fillRect(text, palette().window());
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(text, Qt::AlignCenter, title());
        }
    }
};

QtFrontEnd::QtFrontEnd() {
    idleTimer_ = new QTimer(this);
    idleTimer_->setSingleShot(true);
    idleTimer_->setInterval(kIdleRepeatMs);
    QObject::connect(idleTimer_, &QTimer::timeout, this, [this] { Wake(); });
    sourceTimer_ = new QTimer(this);
    sourceTimer_->setInterval(kSourceTimerMs);
    QObject::connect(sourceTimer_, &QTimer::timeout, this, [this] { PumpSources(); });
    qApp->installEventFilter(this);
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!settingClipboard_) {
            clipboardFromOutside_ = true;
        }
    });
    directory_ = QDir::currentPath().toStdString();
}

QtFrontEnd::~QtFrontEnd() {
    qApp->removeEventFilter(this);
    if (waitCursor_) {
        QGuiApplication::restoreOverrideCursor();
    }
    // Forms of windows the desktop dropped without destroying them.
    for (auto& [hwnd, v] : forms_) {
        if (v.Kind == kForm && v.Widget != nullptr && v.Widget->parentWidget() == nullptr) {
            delete v.Widget.data();
        }
    }
    forms_.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* QtFrontEnd::Form(HWND hwnd) const {
    auto it = forms_.find(hwnd);
    return it == forms_.end() ? nullptr : it->second.Widget.data();
}

QWidget* QtFrontEnd::ClientArea(HWND hwnd) const {
    QWidget* form = Form(hwnd);
    auto* top = dynamic_cast<FormWidget*>(form);
    return top != nullptr ? top->Client() : form;
}

HWND QtFrontEnd::HandleOf(const QWidget* widget) const {
    auto it = handles_.find(widget);
    return it == handles_.end() ? 0 : it->second;
}

QFont QtFrontEnd::FontFor(const std::string& fontName, int pointSize) {
    // "System" was a plain sans-serif face of about 10 points; DejaVu Sans, or the
    // desktop's sans-serif face, stands in for it and for any face not installed.
    QFont font;
    if (fontName.empty() || EqualNoCase(fontName, "System")) {
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    } else {
        font.setFamilies({Q(fontName), QStringLiteral("DejaVu Sans")});
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize > 0 ? pointSize : 10);
    return font;
}

SIZE QtFrontEnd::DialogBaseUnits(const std::string& fontName, int pointSize) const {
    QFontMetrics fm(FontFor(fontName, pointSize));
    // The average width of the letters, rounded as dialog units are, and the height.
    int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, fm.height()};
}

SIZE QtFrontEnd::TextExtent(const std::string& text) const {
    QFontMetrics fm(FontFor("System", 10));
    return {fm.horizontalAdvance(Q(text)), fm.height()};
}

int QtFrontEnd::SystemMetric(int index) const {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr && (index == SM_CXSCREEN || index == SM_CYSCREEN)) {
        QRect g = screen->geometry();
        return index == SM_CXSCREEN ? g.width() : g.height();
    }
    return FrontEnd::SystemMetric(index);
}

void QtFrontEnd::SetCursor(Cursor cursor) {
    bool wait = cursor == Cursor::Wait;
    if (wait == waitCursor_) {
        return;
    }
    waitCursor_ = wait;
    if (wait) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

// ---- icons ----

QSvgRenderer* QtFrontEnd::Renderer(HICON icon) {
    auto it = renderers_.find(icon);
    if (it != renderers_.end()) {
        return it->second.get();
    }
    Desktop* d = Desk();
    std::unique_ptr<QSvgRenderer> renderer;
    HINSTANCE instance = 0;
    if (const std::string* name = d != nullptr ? d->IconName(icon, &instance) : nullptr) {
        // An icon resource is loaded by name from the icons/ folder beside its module;
        // the picture the module gave the desktop stands in when there is none.
        const std::string* module = d->ModuleFileName(instance);
        QString file = module != nullptr
                           ? QFileInfo(Q(*module)).absolutePath() + "/icons/" + Q(*name) + ".svg"
                           : QString();
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            renderer = std::make_unique<QSvgRenderer>(file);
        } else if (const std::string* image = d->IconImage(icon)) {
            renderer = std::make_unique<QSvgRenderer>(
                QByteArray(image->data(), static_cast<qsizetype>(image->size())));
        }
    }
    QSvgRenderer* raw = renderer.get();
    renderers_[icon] = std::move(renderer);
    return raw;
}

void QtFrontEnd::PaintIcon(QPainter& painter, int x, int y, HICON icon) {
    if (QSvgRenderer* r = Renderer(icon); r != nullptr && r->isValid()) {
        r->render(&painter, QRectF(x, y, kIconSize, kIconSize));
    }
}

QIcon QtFrontEnd::WindowIcon(HICON icon) {
    QSvgRenderer* r = Renderer(icon);
    if (r == nullptr || !r->isValid()) {
        return {};
    }
    QIcon result;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        r->render(&p, QRectF(0, 0, size, size));
        p.end();
        result.addPixmap(pixmap);
    }
    return result;
}

// ---- visible forms ----

void QtFrontEnd::WindowCreated(HWND hwnd) {
    const WindowRecord* w = Rec(hwnd);
    if (w == nullptr) {
        return;
    }
    ++syncing_;
    QWidget* widget = nullptr;
    int kind = kPainted;
    if (w->Parent == 0) {
        kind = kForm;
        QWidget* owner = Form(w->Owner);
        Qt::WindowFlags flags = owner != nullptr ? Qt::Dialog : Qt::Window;
        if ((w->Style & WS_CAPTION) == WS_CAPTION) {
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if ((w->Style & WS_SYSMENU) != 0) {
                flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            }
            if ((w->Style & WS_MINIMIZEBOX) != 0) {
                flags |= Qt::WindowMinimizeButtonHint;
            }
            if ((w->Style & WS_MAXIMIZEBOX) != 0) {
                flags |= Qt::WindowMaximizeButtonHint;
            }
        } else {
            flags |= Qt::FramelessWindowHint;
        }
        if ((w->ExStyle & WS_EX_TOPMOST) != 0) {
            flags |= Qt::WindowStaysOnTopHint;
        }
        auto* form = new FormWidget(*this, hwnd, owner, flags);
        if (std::span<const MenuItem> menu = AccessoryMenu(w->ClassName); !menu.empty()) {
            form->AddMenuBar(menu);
        }
        widget = form;
        widget->setAttribute(Qt::WA_DeleteOnClose, false);
        widget->setFont(FontFor("System", 10));
        widget->setWindowTitle(Q(w->Text));
        if (const WindowClassRecord* cls = Desk()->FindClass(w->ClassName); cls && cls->Icon) {
            widget->setWindowIcon(WindowIcon(cls->Icon));
        }
    } else {
        QWidget* parent = ClientArea(w->Parent);
        if (parent == nullptr) {
            --syncing_;
            return;
        }
        if (const WindowRecord* p = Rec(w->Parent); p != nullptr && !p->DialogFont.empty()) {
            parent->setFont(FontFor(p->DialogFont, p->DialogFontSize));
        }
        bool tabStop = (w->Style & WS_TABSTOP) != 0;
        if (EqualNoCase(w->ClassName, "BUTTON") && (w->Style & BS_TYPEMASK) == BS_GROUPBOX) {
            kind = kGroupBox;
            widget = new GroupBoxWidget(parent);
        } else if (EqualNoCase(w->ClassName, "BUTTON")) {
            kind = kButton;
            auto* button = new QPushButton(parent);
            button->setAutoDefault(false);
            button->setDefault((w->Style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            button->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
            QObject::connect(button, &QPushButton::clicked, this, [hwnd] {
                if (IsWindow(hwnd)) {
                    SendMessage(hwnd, BM_CLICK, 0, 0);
                }
            });
            widget = button;
        } else if (EqualNoCase(w->ClassName, "STATIC") && (w->Style & SS_TYPEMASK) == SS_ICON) {
            kind = kIcon;
            widget = new IconWidget(*this, hwnd, parent);
        } else if (EqualNoCase(w->ClassName, "STATIC") &&
                   (w->Style & SS_TYPEMASK) == SS_BLACKFRAME) {
            widget = new PaintedWidget(*this, hwnd, parent, true);
        } else if (EqualNoCase(w->ClassName, "STATIC")) {
            kind = kLabel;
            auto* label = new QLabel(parent);
            label->setWordWrap(true);
            std::uint32_t type = w->Style & SS_TYPEMASK;
            Qt::Alignment h = type == SS_RIGHT    ? Qt::AlignRight
                              : type == SS_CENTER ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
            label->setAlignment(h | Qt::AlignTop);
            widget = label;
        } else if (EqualNoCase(w->ClassName, "EDIT") && (w->Style & ES_MULTILINE) != 0 &&
                   GetClassName(w->Parent) == kWriteClass) {
            // Write's document is Markdown: shown formatted, while its edit keeps the text.
            kind = kDocument;
            auto* view = new QTextBrowser(parent);
            view->setOpenLinks(false);
            QObject::connect(view, &QTextBrowser::anchorClicked, view, [view](const QUrl& url) {
                if (url.isRelative() && url.path().isEmpty()) {
                    view->scrollToAnchor(url.fragment());
                } else {
                    QDesktopServices::openUrl(url);
                }
            });
            widget = view;
        } else if (EqualNoCase(w->ClassName, "EDIT") && (w->Style & ES_MULTILINE) != 0) {
            kind = kTextEdit;
            auto* edit = new QPlainTextEdit(parent);
            edit->setReadOnly((w->Style & ES_READONLY) != 0);
            edit->setFocusPolicy(Qt::StrongFocus);
            if ((w->Style & ES_AUTOHSCROLL) != 0) {
                edit->setLineWrapMode(QPlainTextEdit::NoWrap);  // it scrolls sideways instead
            }
            if (auto* form = dynamic_cast<FormWidget*>(parent->window());
                form != nullptr && form->EditMenu() != nullptr) {
                // Its own menu would act behind the program's back.
                edit->setContextMenuPolicy(Qt::CustomContextMenu);
                QObject::connect(edit, &QWidget::customContextMenuRequested, edit,
                                 [edit, form](const QPoint& at) {
                                     form->EditMenu()->popup(edit->mapToGlobal(at));
                                 });
            }
            QObject::connect(edit, &QPlainTextEdit::textChanged, this,
                             [this, hwnd, edit] { EditedByUser(hwnd, edit); });
            QObject::connect(edit, &QPlainTextEdit::cursorPositionChanged, this,
                             [this, hwnd, edit] { EditedByUser(hwnd, edit); });
            widget = edit;
        } else if (EqualNoCase(w->ClassName, "EDIT")) {
            kind = kLineEdit;
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly((w->Style & ES_READONLY) != 0);
            edit->setFrame((w->Style & WS_BORDER) != 0);
            edit->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
            std::uint32_t align = w->Style & 3u;
            edit->setAlignment(align == ES_RIGHT    ? Qt::AlignRight
                               : align == ES_CENTER ? Qt::AlignHCenter
                                                    : Qt::AlignLeft);
            QObject::connect(edit, &QLineEdit::textEdited, this,
                             [this, hwnd, edit] { EditedByUser(hwnd, edit); });
            QObject::connect(edit, &QLineEdit::cursorPositionChanged, this,
                             [this, hwnd, edit] { EditedByUser(hwnd, edit); });
            QObject::connect(edit, &QLineEdit::selectionChanged, this,
                             [this, hwnd, edit] { EditedByUser(hwnd, edit); });
            widget = edit;
        } else {
            widget = new PaintedWidget(*this, hwnd, parent, false);
        }
        if (kind != kButton && kind != kLineEdit && kind != kTextEdit && kind != kDocument) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }
    forms_[hwnd] = {widget, kind, {}};
    handles_[widget] = hwnd;
    QObject::connect(widget, &QObject::destroyed, this, [this, widget] { handles_.erase(widget); });
    --syncing_;
    Sync(hwnd, WindowChange::Text);
    Sync(hwnd, WindowChange::Position);
    Sync(hwnd, WindowChange::Enabled);
    if (kind != kForm) {
        Sync(hwnd, WindowChange::Visibility);
    }
}

void QtFrontEnd::WindowChanged(HWND hwnd, WindowChange change) {
    Sync(hwnd, change);
}

void QtFrontEnd::WindowDestroyed(HWND hwnd) {
    auto it = forms_.find(hwnd);
    if (it == forms_.end()) {
        return;
    }
    QPointer<QWidget> widget = it->second.Widget;
    forms_.erase(it);
    if (widget != nullptr) {
        handles_.erase(widget.data());
        ++syncing_;
        widget->hide();
        --syncing_;
        // Later: the widget may be the one whose event brought its window down.
        widget->deleteLater();
    }
}

void QtFrontEnd::PlaceForm(HWND hwnd, QWidget* form, bool firstShow) {
    const WindowRecord* w = Rec(hwnd);
    QMargins m = FrameInsets(*w);
    QRect client(w->Rect.left + m.left(), w->Rect.top + m.top(),
                 std::max(1, w->Rect.Width() - m.left() - m.right()),
                 std::max(1, w->Rect.Height() - m.top() - m.bottom()));
    if (firstShow) {
        // A template may place its window partly off the screen; keep its caption on it.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect avail = screen->availableGeometry();
            int left = avail.left() + m.left(), top = avail.top() + m.top();
            if (client.right() > avail.right()) {
                client.moveRight(avail.right());
            }
            if (client.bottom() > avail.bottom()) {
                client.moveBottom(avail.bottom());
            }
            client.moveTo(std::max(client.left(), left), std::max(client.top(), top));
        }
    }
    // A menu bar takes its room above the client area, as it does in the frame.
    client.setHeight(client.height() + static_cast<FormWidget*>(form)->MenuHeight());
    if ((w->Style & WS_THICKFRAME) == 0) {
        form->setFixedSize(client.size());  // no sizing border
    } else {
        form->setMinimumSize(0, 0);
        form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    form->setGeometry(client);
}

void QtFrontEnd::FormMoved(HWND hwnd, QWidget* form) {
    // Where the person (or the window manager) put the window is where it is.
    Desktop* d = Desk();
    WindowRecord* w = d != nullptr ? d->Find(hwnd) : nullptr;
    if (syncing_ != 0 || w == nullptr || !form->isVisible()) {
        return;
    }
    QMargins m = FrameInsets(*w);
    QRect g = form->geometry();
    g.setHeight(std::max(0, g.height() - static_cast<FormWidget*>(form)->MenuHeight()));
    RECT before = w->Rect;
    w->Rect = {g.left() - m.left(), g.top() - m.top(), g.right() + 1 + m.right(),
               g.bottom() + 1 + m.bottom()};
    if (w->Rect.Width() != before.Width() || w->Rect.Height() != before.Height()) {
        SendMessage(hwnd, WM_SIZE, 0,
                    MAKELPARAM(static_cast<std::uint16_t>(g.width()),
                               static_cast<std::uint16_t>(g.height())));
    }
}

void QtFrontEnd::Sync(HWND hwnd, WindowChange change) {
    auto it = forms_.find(hwnd);
    const WindowRecord* w = Rec(hwnd);
    if (it == forms_.end() || it->second.Widget == nullptr || w == nullptr) {
        return;
    }
    QWidget* widget = it->second.Widget;
    int kind = it->second.Kind;
    bool edit = kind == kLineEdit || kind == kTextEdit;
    if (edit && hwnd == editing_ && change == WindowChange::Text) {
        return;  // the change came from this very widget
    }
    ++syncing_;
    switch (change) {
        case WindowChange::Text:
            switch (kind) {
                case kForm:
                    widget->setWindowTitle(Q(w->Text));
                    break;
                case kButton: {
                    auto* b = static_cast<QPushButton*>(widget);
                    b->setText(Q(w->Text));
                    b->setShortcut(QKeySequence());  // mnemonics are the dialog's (DialogKey)
                    break;
                }
                case kGroupBox:
                    static_cast<QGroupBox*>(widget)->setTitle(Q(w->Text));
                    break;
                case kLabel: {
                    Qt::TextFormat format;
                    QString text = LabelText(w->Text, &format);
                    static_cast<QLabel*>(widget)->setTextFormat(format);
                    static_cast<QLabel*>(widget)->setText(text);
                    break;
                }
                case kLineEdit:
                case kTextEdit:
                    SyncEdit(hwnd, widget);
                    break;
                case kDocument: {
                    auto* view = static_cast<QTextBrowser*>(widget);
                    QString text = Q(w->Text);
                    if (view->property("markdown").toString() != text) {
                        view->setProperty("markdown", text);
                        view->setMarkdown(text);
                    }
                    break;
                }
                default:
                    widget->update();
            }
            break;
        case WindowChange::Visibility:
            if (kind == kForm && w->Visible && !widget->isVisible()) {
                PlaceForm(hwnd, widget, true);
                widget->show();
                widget->raise();
                widget->activateWindow();
            } else {
                widget->setVisible(w->Visible);
            }
            break;
        case WindowChange::Position:
            if (kind == kForm) {
                PlaceForm(hwnd, widget, false);
            } else if (kind == kIcon) {
                widget->setGeometry(w->Rect.left, w->Rect.top, kIconSize, kIconSize);
            } else {
                widget->setGeometry(w->Rect.left, w->Rect.top, w->Rect.Width(), w->Rect.Height());
            }
            break;
        case WindowChange::Enabled:
            // A disabled owner keeps its look; the modal dialog above it blocks its input.
            if (kind != kForm) {
                widget->setEnabled(w->Enabled);
            }
            break;
        case WindowChange::Paint:
            widget->update();
            break;
        case WindowChange::Focus:
            if (kind == kForm && IsWindowVisible(hwnd)) {
                // The focus on a top-level window activates it; Qt gives the focus back
                // to the control in it that had it last.
                widget->raise();
                widget->activateWindow();
            } else if (IsWindowVisible(hwnd) && widget->focusPolicy() != Qt::NoFocus) {
                widget->setFocus(Qt::OtherFocusReason);
                // The focus activates the window that holds it.
                if (!widget->window()->isActiveWindow()) {
                    widget->window()->activateWindow();
                }
            }
            break;
        case WindowChange::ZOrder:
            if (kind == kForm && widget->isVisible() && !widget->isActiveWindow()) {
                widget->raise();
            }
            break;
    }
    --syncing_;
}

void QtFrontEnd::SyncEdit(HWND hwnd, QWidget* widget) {
    const WindowRecord* w = Rec(hwnd);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        QString text = Q(w->Text);
        if (line->text() != text) {
            line->setText(text);
        }
        line->setMaxLength(static_cast<int>(std::min<std::size_t>(w->Limit, 32767)));
        int start = ScreenPos(w->Text, w->SelStart, false);
        int end = ScreenPos(w->Text, w->SelEnd, false);
        if (end > start) {
            line->setSelection(start, end - start);
        } else {
            line->setCursorPosition(start);
        }
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
        QString text = ToScreen(w->Text);
        QString current = area->toPlainText();
        if (current.isEmpty()) {
            area->setPlainText(text);
        } else if (current != text) {
            // Only what changed, as an edit the person can undo.
            Difference d = Differ(current, text, 0);
            QTextCursor change(area->document());
            change.setPosition(static_cast<int>(d.Prefix));
            change.setPosition(static_cast<int>(current.size() - d.Suffix),
                               QTextCursor::KeepAnchor);
            change.insertText(text.mid(d.Prefix, text.size() - d.Prefix - d.Suffix));
        }
        QTextCursor cursor = area->textCursor();
        cursor.setPosition(ScreenPos(w->Text, w->SelStart, true));
        cursor.setPosition(ScreenPos(w->Text, w->SelEnd, true), QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
        if (auto it = forms_.find(hwnd); it != forms_.end()) {
            it->second.Shown = area->toPlainText();
        }
    }
}

void QtFrontEnd::EditedByUser(HWND hwnd, QWidget* widget) {
    Desktop* d = Desk();
    WindowRecord* w = d != nullptr ? d->Find(hwnd) : nullptr;
    if (syncing_ != 0 || w == nullptr) {
        return;
    }
    bool multiline = qobject_cast<QPlainTextEdit*>(widget) != nullptr;
    QString screen;
    int selStart = 0, selEnd = 0;
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        screen = line->text();
        selStart = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        selEnd = line->hasSelectedText() ? line->selectionEnd() : selStart;
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
        screen = area->toPlainText();
        selStart = area->textCursor().selectionStart();
        selEnd = area->textCursor().selectionEnd();
    }
    QString* shown = nullptr;
    if (auto it = forms_.find(hwnd); multiline && it != forms_.end()) {
        shown = &it->second.Shown;
    }
    std::string text = shown != nullptr ? ApplyScreenEdit(w->Text, *shown, screen, selEnd)
                                        : FromScreen(screen, multiline);
    if (shown != nullptr) {
        *shown = screen;
    }
    bool cut = false;
    if (text.size() > w->Limit) {
        // The limit counts bytes: keep whole characters up to it.
        std::size_t n = w->Limit;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
            --n;
        }
        text.resize(n);
        cut = true;
    }
    editing_ = hwnd;
    if (text != w->Text) {
        SetWindowText(hwnd, text);
    }
    editing_ = 0;
    if ((w = d->Find(hwnd)) == nullptr) {
        return;
    }
    if (std::vector<std::size_t> starts =
            multiline ? ScreenToBytes(w->Text, screen.size()) : std::vector<std::size_t>();
        !starts.empty()) {
        w->SelStart = starts[static_cast<std::size_t>(selStart)];
        w->SelEnd = starts[static_cast<std::size_t>(selEnd)];
    } else {
        w->SelStart = std::min(BytePos(screen, selStart, multiline), w->Text.size());
        w->SelEnd = std::min(BytePos(screen, selEnd, multiline), w->Text.size());
    }
    if (cut) {
        ++syncing_;
        SyncEdit(hwnd, widget);
        --syncing_;
    }
}

// ---- keyboard use of a dialog ----

bool QtFrontEnd::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::FocusIn &&
        e->type() != QEvent::ShortcutOverride) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !widget->isWidgetType()) {
        return false;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        auto* form = dynamic_cast<FormWidget*>(widget->window());
        if (form != nullptr && HandleOf(widget) != 0 &&
            form->ClaimsKey(static_cast<QKeyEvent*>(e))) {
            e->ignore();  // left to the menu's shortcut
            return true;
        }
        return false;
    }
    if (e->type() == QEvent::FocusIn) {
        FocusedByUser(widget);
        return false;
    }
    // Only the dialog's own controls and the dialog itself. A key a control ignores comes
    // here again from its parent; DialogKey has done nothing with it the first time.
    if (HandleOf(widget) == 0) {
        return false;
    }
    QWidget* top = widget->window();
    HWND form = HandleOf(top);
    const WindowRecord* w = Rec(form);
    if (w == nullptr || !w->IsDialog) {
        return false;
    }
    return DialogKey(top, form, static_cast<QKeyEvent*>(e));
}

void QtFrontEnd::FocusedByUser(QWidget* widget) {
    HWND hwnd = HandleOf(widget);
    if (syncing_ != 0 || hwnd == 0 || GetFocus() == hwnd) {
        return;
    }
    win::SetFocus(hwnd);
}

bool QtFrontEnd::DialogKey(QWidget* form, HWND dialog, QKeyEvent* key) {
    Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    int k = key->key();
    HWND focus = GetFocus();
    const WindowRecord* f = Rec(focus);
    bool inEdit = f != nullptr && EqualNoCase(f->ClassName, "EDIT");
    bool multiline = inEdit && (f->Style & ES_MULTILINE) != 0;
    if (mods == Qt::NoModifier && (k == Qt::Key_Return || k == Qt::Key_Enter) && !multiline) {
        // Enter presses the focused push button, or else the default one.
        if (f != nullptr && f->Parent == dialog && IsPushButton(*f)) {
            SendMessage(focus, BM_CLICK, 0, 0);
            return true;
        }
        int id = IDOK;
        for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
            const WindowRecord* r = Rec(c);
            if (IsPushButton(*r) && (r->Style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                id = r->Id;
                break;
            }
        }
        HWND button = GetDlgItem(dialog, id);
        if (button == 0 || TakesInput(button)) {
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), BN_CLICKED),
                        static_cast<LPARAM>(button));
        }
        return true;
    }
    if (mods == Qt::NoModifier && k == Qt::Key_Escape) {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    static_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return true;
    }
    bool alt = mods == Qt::AltModifier;
    bool plain = mods == Qt::NoModifier || mods == Qt::ShiftModifier;
    if (!alt && !(plain && !inEdit)) {
        return false;
    }
    QString typed = key->text();
    if (typed.isEmpty() && k >= 0x20 && k < 0x7F) {
        typed = QChar(k);
    }
    if (typed.isEmpty() || !typed[0].isPrint() || typed[0].isSpace()) {
        return false;
    }
    QChar letter = typed[0].toLower();
    // The controls whose caption underlines that letter, in template order.
    std::vector<HWND> controls, matches;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
        controls.push_back(c);
        const WindowRecord* r = Rec(c);
        if ((IsPushButton(*r) || IsTextStatic(*r)) && TakesInput(c) &&
            MnemonicOf(r->Text) == letter) {
            matches.push_back(c);
        }
    }
    if (matches.empty()) {
        return alt;
    }
    // A label moves the focus to the control after it that takes the focus.
    auto target = [&](HWND c) -> HWND {
        if (!IsTextStatic(*Rec(c))) {
            return c;
        }
        auto it = std::find(controls.begin(), controls.end(), c);
        for (++it; it != controls.end(); ++it) {
            QWidget* widget = Form(*it);
            if (TakesInput(*it) && widget != nullptr && widget->focusPolicy() != Qt::NoFocus) {
                return *it;
            }
        }
        return 0;
    };
    if (matches.size() == 1) {
        HWND c = matches[0];
        if (IsPushButton(*Rec(c))) {
            SendMessage(c, BM_CLICK, 0, 0);
        } else if (HWND next = target(c)) {
            win::SetFocus(next);
        }
        return true;
    }
    // A letter that several share moves the focus to the next of them, pressing nothing.
    auto pos = std::find(controls.begin(), controls.end(), focus);
    HWND next = matches[0];
    for (HWND m : matches) {
        if (pos != controls.end() && std::find(controls.begin(), controls.end(), m) > pos) {
            next = m;
            break;
        }
    }
    if (HWND t = target(next)) {
        win::SetFocus(t);
    }
    return true;
}

// ---- loops ----

void QtFrontEnd::Wake() {
    if (!pumpPosted_) {
        pumpPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(kPumpEvent));
    }
}

void QtFrontEnd::DescriptorsChanged() {
    // Made anew each time: a descriptor number may now name another pipe. The old ones
    // may be the one whose signal runs now, so they go later.
    for (QSocketNotifier* notifier : notifiers_) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    notifiers_.clear();
    Desktop* d = Desk();
    if (d == nullptr) {
        sourceTimer_->stop();
        return;
    }
    for (const WatchedDescriptor& w : d->WatchedDescriptors()) {
        auto* notifier = new QSocketNotifier(
            w.Fd, w.ForWriting ? QSocketNotifier::Write : QSocketNotifier::Read, this);
        QObject::connect(notifier, &QSocketNotifier::activated, this, [this] { PumpSources(); });
        notifiers_.push_back(notifier);
    }
    if (!d->DescriptorsNeedTimer()) {
        sourceTimer_->stop();
    } else if (!sourceTimer_->isActive()) {
        sourceTimer_->start();
    }
}

void QtFrontEnd::PumpSources() {
    if (Desktop* d = Desk()) {
        d->PumpDescriptorSources();  // and tells us what to watch now
    }
    Wake();  // what came in may be what the idle hook waits for
}

bool QtFrontEnd::event(QEvent* e) {
    if (e->type() == kPumpEvent) {
        pumpPosted_ = false;
        Pump();
        return true;
    }
    return QObject::event(e);
}

void QtFrontEnd::EndFinishedLoops(Desktop& desktop) {
    if (!modal_.empty() && (desktop.DialogEnded(modal_.back().Dialog) || desktop.QuitPosted())) {
        modal_.back().Loop->quit();
    }
    if (mainLoop_ != nullptr && modal_.empty() && desktop.QuitPosted()) {
        mainLoop_->quit();
    }
}

void QtFrontEnd::Pump() {
    Desktop* d = Desk();
    if (d == nullptr) {
        return;
    }
    // A batch of posted messages at a time, so the person's input is never starved.
    bool more = false;
    for (int n = 0; d->DispatchPosted();) {
        if (++n == 64) {
            more = true;
            break;
        }
    }
    EndFinishedLoops(*d);
    if (more) {
        Wake();
        return;
    }
    // The idle hook runs from the main loop only, never inside a dialog or a box.
    if (mainLoop_ != nullptr && modal_.empty() && !d->QuitPosted() && d->RunIdle()) {
        idleTimer_->start();  // a wait is pending: come back soon without a message
    }
}

int QtFrontEnd::RunMessageLoop(Desktop& desktop) {
    QEventLoop loop;
    mainLoop_ = &loop;
    Wake();
    if (!desktop.QuitPosted()) {
        loop.exec();
    }
    mainLoop_ = nullptr;
    idleTimer_->stop();
    return desktop.ExitCode();
}

void QtFrontEnd::RunModal(Desktop& desktop, HWND dialog) {
    if (QWidget* form = Form(dialog)) {
        bool shown = form->isVisible();
        ++syncing_;
        if (shown) {
            form->hide();
        }
        form->setWindowModality(Qt::ApplicationModal);
        if (shown) {
            form->show();
            form->activateWindow();
        }
        --syncing_;
    }
    QEventLoop loop;
    modal_.push_back({dialog, &loop});
    Wake();
    if (!desktop.DialogEnded(dialog) && !desktop.QuitPosted()) {
        loop.exec();
    }
    modal_.pop_back();
    Wake();
}

int QtFrontEnd::ShowMessageBox(const MessageBoxRequest& request) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.Type & MB_ICONMASK) {
        case MB_ICONSTOP:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONQUESTION:
            icon = QMessageBox::Question;
            break;
        case MB_ICONINFORMATION:
            icon = QMessageBox::Information;
            break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (request.Type & MB_TYPEMASK) {
        case MB_YESNO:
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
        case MB_YESNOCANCEL:
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    QMessageBox box(icon, Q(request.Caption), Q(request.Text), buttons, Form(request.Owner));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // The caption carries the message, so the box is wide enough for it to show whole
    // in the title bar, with room for the bar's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        int width = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + 120;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    QPointer<QWidget> active = QApplication::activeWindow();
    int pressed = box.exec();
    if (active != nullptr) {
        active->activateWindow();  // back to the window that was active
    }
    Wake();
    switch (pressed) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

// ---- the system clipboard ----

void QtFrontEnd::PublishClipboard(const std::optional<std::string>& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    settingClipboard_ = true;
    if (!text) {
        clipboard->clear();
    } else {
        QByteArray bytes(text->data(), static_cast<qsizetype>(text->size()));
        auto* data = new QMimeData;
        QString decoded = QString::fromUtf8(bytes);
        if (decoded.toUtf8() == bytes) {
            data->setText(decoded);  // the locale's code page is UTF-8: bytes unchanged
        } else {
            data->setData(QStringLiteral("text/plain"), bytes);
        }
        clipboard->setMimeData(data);
    }
    settingClipboard_ = false;
    clipboardFromOutside_ = false;
}

std::optional<std::string> QtFrontEnd::FetchClipboard() {
    if (!clipboardFromOutside_) {
        return std::nullopt;  // still what we put there
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) {
        return std::nullopt;
    }
    return Bytes(data->text());
}

}  // namespace win::qt
