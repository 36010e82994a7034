#include "win/qt/qt_front_end.h"

#include <unistd.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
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
#include "win/qt/screen_text.h"
#include "win/qt/widgets.h"
#include "win/text.h"

namespace win::qt {

namespace {

enum Kind {
    kForm,
    kButton,
    kCheckBox,
    kGroupBox,
    kLabel,
    kPathLabel,
    kIcon,
    kFrame,
    kPainted,
    kLineEdit,
    kTextEdit,
    kDocument
};

const QEvent::Type kPumpEvent = static_cast<QEvent::Type>(QEvent::User + 1);
constexpr int kIconSize = 32;
// Room between a dialog's controls and its border, in pixels.
constexpr int kDialogMargin = 4;

// How wide a window must be to show this caption whole in its title bar, with room for
// the bar's buttons.
int TitleWidth(const QString& title) {
    return QFontMetrics(QApplication::font()).horizontalAdvance(title) + 120;
}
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

// A button's caption keeps a margin to the button's edges (" Extract >" fills its button
// in this platform's font): a caption too wide for it is shown a point smaller, or two.
void FitCaption(QPushButton& button) {
    QFont font = button.parentWidget() != nullptr ? button.parentWidget()->font() : button.font();
    int room = button.width() - kDialogMargin;
    QString shown = button.text();
    if (qsizetype amp = shown.indexOf(u'&'); amp >= 0 && amp + 1 < shown.size()) {
        shown.remove(amp, 1);  // the mnemonic's mark is not drawn
    }
    for (int step = 0; step < 2 && QFontMetrics(font).horizontalAdvance(shown) > room; ++step) {
        font.setPointSizeF(font.pointSizeF() - 1);
    }
    button.setFont(font);
}

// A window's caption as its title bar shows it. Qt puts the program's name in an empty
// title; a blank keeps the bar empty.
QString Caption(const std::string& text) {
    return text.empty() ? QStringLiteral(" ") : Q(text);
}

// A key the person pressed as the message a dialog's keyboard reads: Enter and Escape
// alone, a character with Alt, or typed with Shift or nothing.
std::optional<MSG> KeyMessage(const QKeyEvent& key) {
    Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    int k = key.key();
    if (mods == Qt::NoModifier && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        return MSG{0, WM_KEYDOWN, VK_RETURN, 0};
    }
    if (mods == Qt::NoModifier && k == Qt::Key_Escape) {
        return MSG{0, WM_KEYDOWN, VK_ESCAPE, 0};
    }
    bool alt = mods == Qt::AltModifier;
    if (!alt && mods != Qt::NoModifier && mods != Qt::ShiftModifier) {
        return std::nullopt;
    }
    QString typed = key.text();
    if (typed.isEmpty() && k >= 0x20 && k < 0x7F) {
        typed = QChar(k);
    }
    if (typed.isEmpty() || !typed[0].isPrint() || typed[0].isSpace()) {
        return std::nullopt;
    }
    return MSG{0, alt ? WM_SYSCHAR : WM_CHAR, typed[0].toLower().unicode(), 0};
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

}  // namespace

namespace {

// A top-level form is a frame with its caption for a screen reader, or a dialog when it
// has an owner or runs modally; a painted child is a picture.
class FormAccessible : public QAccessibleWidget {
  public:
    explicit FormAccessible(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}
    QAccessible::Role role() const override {
        QWidget* w = widget();
        return w->windowType() == Qt::Dialog || w->isModal() ? QAccessible::Dialog
                                                             : QAccessible::Window;
    }
};

QAccessibleInterface* AccessibleFor(const QString&, QObject* object) {
    if (auto* form = dynamic_cast<FormWidget*>(object)) {
        return new FormAccessible(form);
    }
    if (auto* picture = dynamic_cast<PaintedWidget*>(object)) {
        return new QAccessibleWidget(picture, QAccessible::Graphic);
    }
    return nullptr;
}

}  // namespace

QtFrontEnd::QtFrontEnd() {
    static bool factoryInstalled = false;
    if (!factoryInstalled) {
        QAccessible::installFactory(AccessibleFor);
        factoryInstalled = true;
    }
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

void QtFrontEnd::PaintWindow(QPainter& painter, HWND hwnd) {
    const WindowRecord* w = Rec(hwnd);
    if (w == nullptr) {
        return;
    }
    if (w->Icon != 0) {
        PaintIcon(painter, 0, 0, w->Icon);  // an icon control, at its top-left corner
    }
    // What a procedure drew fits in its window: a window made for an icon in dialog units
    // may be smaller than the icon with this platform's fonts.
    QPaintDevice* device = painter.device();
    for (const PaintOp& op : w->Painted) {
        int size = std::min({kIconSize, device->width() - 1 - op.X, device->height() - 1 - op.Y});
        PaintIcon(painter, op.X, op.Y, op.Icon, std::max(size, 1));
    }
}

void QtFrontEnd::PaintIcon(QPainter& painter, int x, int y, HICON icon, int size) {
    if (QSvgRenderer* r = Renderer(icon); r != nullptr && r->isValid()) {
        r->render(&painter, QRectF(x, y, size, size));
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

namespace {

// Which widget shows a child window: the first row whose class fits and whose test, if
// any, holds.
struct ChildRow {
    const char* ClassName;
    bool (*Fits)(const WindowRecord&);
    int WidgetKind;
};

constexpr ChildRow kChildRows[] = {
    {"BUTTON", [](const WindowRecord& w) { return (w.Style & BS_TYPEMASK) == BS_GROUPBOX; },
     kGroupBox},
    {"BUTTON", [](const WindowRecord& w) { return (w.Style & BS_TYPEMASK) == BS_AUTOCHECKBOX; },
     kCheckBox},
    {"BUTTON", nullptr, kButton},
    {"STATIC", [](const WindowRecord& w) { return (w.Style & SS_TYPEMASK) == SS_ICON; }, kIcon},
    {"STATIC", [](const WindowRecord& w) { return (w.Style & SS_TYPEMASK) == SS_BLACKFRAME; },
     kFrame},
    {"STATIC", [](const WindowRecord& w) { return (w.Style & SS_PATHELLIPSIS) != 0; },
     kPathLabel},
    {"STATIC", nullptr, kLabel},
    // A document its program formats (Write's) is shown formatted; its edit keeps the text.
    {"EDIT", [](const WindowRecord& w) { return w.Formatted.has_value(); }, kDocument},
    {"EDIT", [](const WindowRecord& w) { return (w.Style & ES_MULTILINE) != 0; }, kTextEdit},
    {"EDIT", nullptr, kLineEdit},
};

int ChildKind(const WindowRecord& w) {
    for (const ChildRow& row : kChildRows) {
        if (EqualNoCase(w.ClassName, row.ClassName) && (row.Fits == nullptr || row.Fits(w))) {
            return row.WidgetKind;
        }
    }
    return kPainted;
}

Qt::WindowFlags FormFlags(const WindowRecord& w, bool owned) {
    // A modal frame is a dialog's, owned or not: no minimize or maximize box.
    Qt::WindowFlags flags = owned || (w.Style & DS_MODALFRAME) != 0 ? Qt::Dialog : Qt::Window;
    if ((w.Style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if ((w.Style & WS_SYSMENU) != 0) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        if ((w.Style & WS_MINIMIZEBOX) != 0) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        if ((w.Style & WS_MAXIMIZEBOX) != 0) {
            flags |= Qt::WindowMaximizeButtonHint;
        }
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    if ((w.ExStyle & WS_EX_TOPMOST) != 0) {
        flags |= Qt::WindowStaysOnTopHint;
        if ((w.Style & WS_SYSMENU) == 0) {
            // A palette above the other windows (the transfer window): clicked, never
            // given the focus, which stays in the window the person types in.
            flags |= Qt::WindowDoesNotAcceptFocus;
        }
    }
    return flags;
}

QWidget* MakeLabel(const WindowRecord& w, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    std::uint32_t type = w.Style & SS_TYPEMASK;
    Qt::Alignment h = type == SS_RIGHT    ? Qt::AlignRight
                      : type == SS_CENTER ? Qt::AlignHCenter
                                          : Qt::AlignLeft;
    label->setAlignment(h | Qt::AlignTop);
    return label;
}

QWidget* MakeDocument(QWidget* parent) {
    auto* view = new QTextBrowser(parent);
    view->setOpenLinks(false);
    QObject::connect(view, &QTextBrowser::anchorClicked, view, [view](const QUrl& url) {
        if (url.isRelative() && url.path().isEmpty()) {
            view->scrollToAnchor(url.fragment());
        } else {
            QDesktopServices::openUrl(url);
        }
    });
    return view;
}

}  // namespace

QWidget* QtFrontEnd::MakeForm(HWND hwnd, const WindowRecord& w) {
    QWidget* owner = Form(w.Owner);
    auto* form = new FormWidget(*this, hwnd, owner, FormFlags(w, owner != nullptr));
    if (std::span<const MenuItem> menu = AccessoryMenu(w.ClassName); !menu.empty()) {
        form->AddMenuBar(menu);
    }
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->setFont(FontFor("System", 10));
    form->setWindowTitle(Caption(w.Text));
    if (const WindowClassRecord* cls = Desk()->FindClass(w.ClassName); cls && cls->Icon) {
        form->setWindowIcon(WindowIcon(cls->Icon));
    }
    return form;
}

QWidget* QtFrontEnd::MakeButton(HWND hwnd, const WindowRecord& w, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setAutoDefault(false);
    button->setDefault((w.Style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    button->setFocusPolicy((w.Style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    QObject::connect(button, &QPushButton::clicked, this, [hwnd] {
        if (IsWindow(hwnd)) {
            SendMessage(hwnd, BM_CLICK, 0, 0);
        }
    });
    return button;
}

QWidget* QtFrontEnd::MakeCheckBox(HWND hwnd, const WindowRecord& w, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setFocusPolicy((w.Style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    // The model turns the box over and tells its parent; the widget then shows its state.
    QObject::connect(box, &QCheckBox::clicked, this, [this, hwnd] {
        if (IsWindow(hwnd)) {
            SendMessage(hwnd, BM_CLICK, 0, 0);
            Sync(hwnd, WindowChange::Check);
        }
    });
    return box;
}

QWidget* QtFrontEnd::MakeTextEdit(HWND hwnd, const WindowRecord& w, QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly((w.Style & ES_READONLY) != 0);
    edit->setFocusPolicy(Qt::StrongFocus);
    if ((w.Style & ES_AUTOHSCROLL) != 0) {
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
    return edit;
}

QWidget* QtFrontEnd::MakeLineEdit(HWND hwnd, const WindowRecord& w, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly((w.Style & ES_READONLY) != 0);
    edit->setFrame((w.Style & WS_BORDER) != 0);
    edit->setFocusPolicy((w.Style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    std::uint32_t align = w.Style & 3u;
    edit->setAlignment(align == ES_RIGHT    ? Qt::AlignRight
                       : align == ES_CENTER ? Qt::AlignHCenter
                                            : Qt::AlignLeft);
    QObject::connect(edit, &QLineEdit::textEdited, this,
                     [this, hwnd, edit] { EditedByUser(hwnd, edit); });
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, this,
                     [this, hwnd, edit] { EditedByUser(hwnd, edit); });
    QObject::connect(edit, &QLineEdit::selectionChanged, this,
                     [this, hwnd, edit] { EditedByUser(hwnd, edit); });
    return edit;
}

QWidget* QtFrontEnd::MakeChild(HWND hwnd, const WindowRecord& w, int kind, QWidget* parent) {
    switch (kind) {
        case kGroupBox:
            return new GroupBoxWidget(parent);
        case kButton:
            return MakeButton(hwnd, w, parent);
        case kCheckBox:
            return MakeCheckBox(hwnd, w, parent);
        case kLabel:
            return MakeLabel(w, parent);
        case kPathLabel:
            return new PathLabel(parent);
        case kDocument:
            return MakeDocument(parent);
        case kTextEdit:
            return MakeTextEdit(hwnd, w, parent);
        case kLineEdit:
            return MakeLineEdit(hwnd, w, parent);
        default:
            return new PaintedWidget(*this, hwnd, parent, kind == kFrame);
    }
}

void QtFrontEnd::WindowCreated(HWND hwnd) {
    const WindowRecord* w = Rec(hwnd);
    if (w == nullptr) {
        return;
    }
    ++syncing_;
    QWidget* widget = nullptr;
    int kind = kForm;
    if (w->Parent == 0) {
        widget = MakeForm(hwnd, *w);
    } else {
        QWidget* parent = ClientArea(w->Parent);
        if (parent == nullptr) {
            --syncing_;
            return;
        }
        if (const WindowRecord* p = Rec(w->Parent); p != nullptr && !p->DialogFont.empty()) {
            parent->setFont(FontFor(p->DialogFont, p->DialogFontSize));
        }
        kind = ChildKind(*w);
        widget = MakeChild(hwnd, *w, kind, parent);
        if (kind != kButton && kind != kCheckBox && kind != kLineEdit && kind != kTextEdit &&
            kind != kDocument) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }
    forms_[hwnd] = {widget, kind, {}};
    handles_[widget] = hwnd;
    QObject::connect(widget, &QObject::destroyed, this, [this, widget] { handles_.erase(widget); });
    if (kind != kForm) {
        LabelFromBefore(hwnd, widget);
    }
    --syncing_;
    Sync(hwnd, WindowChange::Position);  // first: captions are fitted to the size
    Sync(hwnd, WindowChange::Text);
    Sync(hwnd, WindowChange::Enabled);
    Sync(hwnd, WindowChange::Description);
    Sync(hwnd, WindowChange::Check);
    if (kind != kForm) {
        Sync(hwnd, WindowChange::Visibility);
    }
}

// A text label whose caption ends in ":" labels the control after it, for a screen
// reader ("Count:" and the count).
void QtFrontEnd::LabelFromBefore(HWND hwnd, QWidget* widget) {
    HWND before = GetWindow(hwnd, GW_HWNDPREV);
    auto* label = qobject_cast<QLabel*>(Form(before));
    const WindowRecord* w = Rec(before);
    if (label != nullptr && w != nullptr && !w->Text.empty() && w->Text.back() == ':') {
        label->setBuddy(widget);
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

// A dialog shows its caption whole in the title bar, and no control touches its right
// border: the fonts here are wider than those its template was made for. Only the room
// grows; the controls stay where the template puts them.
int QtFrontEnd::DialogWidthNeeded(HWND hwnd, const QWidget& form) const {
    int needed = TitleWidth(form.windowTitle());
    for (HWND c = GetWindow(hwnd, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
        if (const WindowRecord* r = Rec(c); r != nullptr && r->Visible) {
            needed = std::max(needed, r->Rect.right + kDialogMargin);
        }
    }
    return needed;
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
    if (firstShow && w->IsDialog) {
        client.setWidth(std::max(client.width(), DialogWidthNeeded(hwnd, *form)));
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
    if (syncing_ == 0 && form->isVisible()) {
        TellWhere(hwnd, form);
    }
}

void QtFrontEnd::TellWhere(HWND hwnd, QWidget* form) {
    const WindowRecord* w = Rec(hwnd);
    if (w == nullptr) {
        return;
    }
    QMargins m = FrameInsets(*w);
    QRect g = form->geometry();
    g.setHeight(std::max(0, g.height() - static_cast<FormWidget*>(form)->MenuHeight()));
    RECT now{g.left() - m.left(), g.top() - m.top(), g.right() + 1 + m.right(),
             g.bottom() + 1 + m.bottom()};
    if (now != w->Rect) {
        MoveWindow(hwnd, now.left, now.top, now.Width(), now.Height(), false);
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
    if (kind != kForm && change == WindowChange::Text && ChildKind(*w) != kind) {
        // Its program gave the edit a formatted form (or took it away): another widget
        // shows it now, in the same place.
        WindowDestroyed(hwnd);
        WindowCreated(hwnd);
        return;
    }
    bool edit = kind == kLineEdit || kind == kTextEdit;
    if (edit && hwnd == editing_ && change == WindowChange::Text) {
        return;  // the change came from this very widget
    }
    ++syncing_;
    switch (change) {
        case WindowChange::Text:
            switch (kind) {
                case kForm:
                    widget->setWindowTitle(Caption(w->Text));
                    break;
                case kButton: {
                    auto* b = static_cast<QPushButton*>(widget);
                    b->setText(Q(w->Text));
                    FitCaption(*b);
                    b->setShortcut(QKeySequence());  // mnemonics are the dialog's (DialogKey)
                    break;
                }
                case kCheckBox: {
                    auto* b = static_cast<QCheckBox*>(widget);
                    b->setText(Q(w->Text));
                    b->setShortcut(QKeySequence());  // mnemonics are the dialog's (DialogKey)
                    break;
                }
                case kGroupBox:
                    static_cast<QGroupBox*>(widget)->setTitle(Q(w->Text));
                    break;
                case kPathLabel:
                    static_cast<PathLabel*>(widget)->SetPath(Q(w->Text));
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
                    QString html = Q(w->Formatted.value_or(std::string()));
                    if (view->property("html").toString() != html) {
                        view->setProperty("html", html);
                        view->setHtml(html);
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
                // Shown without the focus: the window the desktop makes active gets it.
                widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
                widget->show();
                widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
                TellWhere(hwnd, widget);  // kept on the screen, wide enough
                widget->raise();
                ActivateLater();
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
            if (kind == kButton) {
                FitCaption(*static_cast<QPushButton*>(widget));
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
                ActivateLater();
            } else if (IsWindowVisible(hwnd) && widget->focusPolicy() != Qt::NoFocus) {
                widget->setFocus(Qt::OtherFocusReason);
                ActivateLater();  // the focus activates the window that holds it
            }
            break;
        case WindowChange::Description:
            if (kind != kForm) {
                widget->setAccessibleName(Q(w->AccessibleName));
                widget->setAccessibleDescription(Q(w->Description));
                if (kind != kPathLabel) {
                    widget->setToolTip(Q(w->Description));
                }
            }
            break;
        case WindowChange::ZOrder:
            if (kind == kForm && widget->isVisible() && !widget->isActiveWindow()) {
                widget->raise();
            }
            break;
        case WindowChange::Check:
            if (kind == kCheckBox) {
                static_cast<QCheckBox*>(widget)->setChecked(w->Check == BST_CHECKED);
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
    const WindowRecord* w = Rec(hwnd);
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
    // The widget already shows what the desktop is told here.
    editing_ = hwnd;
    if (text != w->Text) {
        SetWindowText(hwnd, text);
    }
    if ((w = Rec(hwnd)) != nullptr) {
        std::size_t start = 0, end = 0;
        if (std::vector<std::size_t> starts =
                multiline ? ScreenToBytes(w->Text, screen.size()) : std::vector<std::size_t>();
            !starts.empty()) {
            start = starts[static_cast<std::size_t>(selStart)];
            end = starts[static_cast<std::size_t>(selEnd)];
        } else {
            start = BytePos(screen, selStart, multiline);
            end = BytePos(screen, selEnd, multiline);
        }
        SetEditSelection(hwnd, start, end);
    }
    editing_ = 0;
    if (w == nullptr) {
        return;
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
    // here again from its parent; the dialog has done nothing with it the first time.
    if (HandleOf(widget) == 0) {
        return false;
    }
    HWND form = HandleOf(widget->window());
    const WindowRecord* w = Rec(form);
    if (w == nullptr || !w->IsDialog) {
        return false;
    }
    std::optional<MSG> msg = KeyMessage(*static_cast<QKeyEvent*>(e));
    return msg && IsDialogMessage(form, *msg);
}

// Once the command that showed windows and moved the focus is done, the window the
// desktop made active last is the active one: a window shown on the way (the transfer
// window) does not keep the focus from the one the program gave it to.
void QtFrontEnd::ActivateLater() {
    if (activatePosted_) {
        return;
    }
    activatePosted_ = true;
    QTimer::singleShot(0, this, [this] {
        activatePosted_ = false;
        QWidget* form = Form(GetActiveWindow());
        if (form != nullptr && form->isVisible() && !form->isActiveWindow()) {
            form->raise();
            form->activateWindow();
        }
    });
}

void QtFrontEnd::FocusedByUser(QWidget* widget) {
    HWND hwnd = HandleOf(widget);
    if (syncing_ != 0 || hwnd == 0 || GetFocus() == hwnd) {
        return;
    }
    win::SetFocus(hwnd);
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
    // In front of every window, ours and those of the programs we start (a browser that
    // covers the screen), with a close box and no others.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       Qt::WindowStaysOnTopHint);
    // The caption carries the message, so the box is wide enough for it to show whole
    // in the title bar.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(TitleWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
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
