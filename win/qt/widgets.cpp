/*
 * Draws the desktop's own kinds of window and turns what the person does in them into window
 * messages. Menu picks and closes go out through SendMessage to a handle that is first checked
 * with IsWindow, and painting of forms and painted children is left to the host. Path labels and
 * group boxes work from their own text alone.
 */
#include "win/qt/widgets.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "win/api.h"
#include "win/qt/qt_text.h"

namespace win::qt {

void FormWidget::AddMenuBar(std::span<const MenuItem> items) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    // The bar stays inside the form, where MenuHeight can account for it.
    menuBar_->setNativeMenuBar(false);
    layout->setMenuBar(menuBar_);
    client_ = new QWidget(this);
    layout->addWidget(client_, 1);
    std::map<std::string_view, QMenu*> menus;
    for (const MenuItem& item : items) {
        // Items are grouped by menu name, so those of one menu need not be adjacent; the first to
        // name it creates it. An item without text is a separator.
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
            // The edit is looked up when the item is picked, as the window's first child at that
            // moment. The closure holds the handle by value, so a window that is gone by then gets
            // nothing.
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

int FormWidget::MenuHeight() const {
    // Asked for the current width because a narrow bar can wrap onto more rows; the width passed
    // is never below 1.
    return menuBar_ != nullptr ? menuBar_->heightForWidth(std::max(1, width())) : 0;
}

bool FormWidget::ClaimsKey(const QKeyEvent* key) const {
    // Key and modifiers must both match the whole shortcut.
    QKeySequence typed(key->keyCombination());
    return std::any_of(actions_.begin(), actions_.end(),
                       [&](const QAction* a) { return a->shortcut() == typed; });
}

void FormWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    host_.PaintWindow(p, hwnd_);
}

void FormWidget::closeEvent(QCloseEvent* e) {
    e->ignore();  // the window decides, as a program's window does on WM_CLOSE
    if (IsWindow(hwnd_)) {
        SendMessage(hwnd_, WM_CLOSE, 0, 0);
    }
}

void PaintedWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (frame_) {
        p.setPen(Qt::black);
        // A one-pixel outline covers one pixel more than its rectangle each way: for a widget 10
        // wide, width 9 draws columns 0 to 9.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    host_.PaintWindow(p, hwnd_);
}

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    // Plain text keeps Qt from reading markup into a path.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PathLabel::SetPath(const QString& path) {
    path_ = path;
    setToolTip(path);
    Show();
}

void PathLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    // Shortened afresh from the whole path, so a wider label gets back what a narrower one
    // dropped.
    Show();
}

void PathLabel::Show() {
    setText(ElidePath(path_, fontMetrics(), contentsRect().width()));
}

// Only the directory is cut, from its right end: "/usr/share/doc/a.txt" may become
// "/usr/sh…/a.txt". Once the directory is used up, "…/a.txt" is returned even if it is wider than
// asked.
QString ElidePath(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) {
        return path;
    }
    qsizetype slash = path.lastIndexOf(u'/');
    QString name = slash < 0 ? path : path.mid(slash);
    QString head = slash < 0 ? QString() : path.left(slash);
    QString tail = QStringLiteral("\u2026") + name;
    qsizetype keep = head.size();
    auto shown = [&] {
        // A cut between the halves of a surrogate pair drops the first half too.
        return head.left(keep > 0 && head[keep - 1].isHighSurrogate() ? keep - 1 : keep) + tail;
    };
    while (keep > 0 && metrics.horizontalAdvance(shown()) > width) {
        --keep;
    }
    return shown();
}

void GroupBoxWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFontMetrics fm(font());
    p.setPen(palette().color(QPalette::Dark));
    // With a font 16 pixels high the frame starts at y 8, level with the middle of the title.
    p.drawRect(rect().adjusted(0, fm.height() / 2, -1, -1));
    if (!title().isEmpty()) {
        int x = fm.averageCharWidth();
        QRect text(x, 0, fm.horizontalAdvance(title()) + 2 * 2, fm.height());
        // Painted over the frame already drawn, this opens the gap in its top line; the title
        // comes last, with 2 pixels spare on each side.
        p.fillRect(text, palette().window());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(text, Qt::AlignCenter, title());
    }
}

}  // namespace win::qt
