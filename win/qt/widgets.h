#pragma once
// The widgets that show windows of the desktop where Qt has none of its own: top-level
// forms, painted children (icons, black frames, whatever a procedure drew) and group
// boxes. They know nothing of the front end: they report to a WidgetHost.

#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <span>
#include <vector>

#include "win/accessories.h"
#include "win/types.h"

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QPainter;

namespace win::qt {

class WidgetHost {
  public:
    // Draws what the window shows of its own: its icon, if it is an icon control, and
    // what its procedure painted.
    virtual void PaintWindow(QPainter& painter, HWND hwnd) = 0;
    // The person or the window manager moved or resized a top-level form.
    virtual void FormMoved(HWND hwnd, QWidget* form) = 0;

  protected:
    ~WidgetHost() = default;
};

// The visible form of a top-level window: it draws what the window painted, and a close
// from the window manager is the window's WM_CLOSE. An accessory's form has its menu bar
// above the client area, where the children live.
class FormWidget : public QWidget {
  public:
    FormWidget(WidgetHost& host, HWND hwnd, QWidget* owner, Qt::WindowFlags flags)
        : QWidget(owner, flags), host_(host), hwnd_(hwnd) {}

    void AddMenuBar(std::span<const MenuItem> items);
    QWidget* Client() { return client_; }
    QMenu* EditMenu() { return editMenu_; }
    int MenuHeight() const;
    // A key that one of the menu's items has: the item's message, not the widget's own
    // handling, so the program sees it as it would from the menu.
    bool ClaimsKey(const QKeyEvent* key) const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent*) override { host_.FormMoved(hwnd_, this); }
    void resizeEvent(QResizeEvent*) override { host_.FormMoved(hwnd_, this); }

  private:
    WidgetHost& host_;
    HWND hwnd_;
    QWidget* client_ = this;
    QMenuBar* menuBar_ = nullptr;
    QMenu* editMenu_ = nullptr;
    std::vector<QAction*> actions_;
};

// Any child window Qt has no widget for: what it shows of its own, and a black frame if
// it is one.
class PaintedWidget : public QWidget {
  public:
    PaintedWidget(WidgetHost& host, HWND hwnd, QWidget* parent, bool frame)
        : QWidget(parent), host_(host), hwnd_(hwnd), frame_(frame) {}

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    WidgetHost& host_;
    HWND hwnd_;
    bool frame_;
};

// A label that shows a path on one line: shortened in the middle when it does not fit,
// the file's name kept whole, the whole path as its tooltip.
class PathLabel : public QLabel {
  public:
    explicit PathLabel(QWidget* parent);
    void SetPath(const QString& path);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void Show();
    QString path_;
};

// The path as it fits in `width` pixels of these metrics: the start of its directory, "…",
// and the last "/" and the name after it.
QString ElidePath(const QString& path, const QFontMetrics& metrics, int width);

// A group box as dialogs draw it: a thin frame whose top line runs through the middle of
// the title.
class GroupBoxWidget : public QGroupBox {
  public:
    explicit GroupBoxWidget(QWidget* parent) : QGroupBox(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace win::qt
