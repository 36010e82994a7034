#pragma once
// The Qt front end: every window of the desktop has a widget as its visible form, and what
// a person does in a widget reaches the desktop as the messages a program would see (a
// click is BM_CLICK, a close is WM_CLOSE, typing sets the edit's text and selection).
// Dialog units convert with the base units of the Qt font that stands in for the
// template's font.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win/desktop.h"
#include "win/front_end.h"
#include "win/qt/widgets.h"

class QEventLoop;
class QSocketNotifier;
class QSvgRenderer;
class QTimer;

namespace win::qt {

class QtFrontEnd : public QObject, public FrontEnd, public WidgetHost {
  public:
    QtFrontEnd();
    ~QtFrontEnd() override;

    void WindowCreated(HWND hwnd) override;
    void WindowChanged(HWND hwnd, WindowChange change) override;
    void WindowDestroyed(HWND hwnd) override;
    void RunModal(Desktop& desktop, HWND dialog) override;
    int ShowMessageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) override;
    int RunMessageLoop(Desktop& desktop) override;
    void Wake() override;
    void DescriptorsChanged() override;
    void PublishClipboard(const std::optional<std::string>& text) override;
    std::optional<std::string> FetchClipboard() override;
    SIZE DialogBaseUnits(const std::string& fontName, int pointSize) const override;
    SIZE TextExtent(const std::string& text) const override;
    int SystemMetric(int index) const override;
    void SetCursor(Cursor cursor) override;

    // The widget that shows a window, and the window a widget shows (0 for none).
    QWidget* Form(HWND hwnd) const;
    // Where a window's children are shown: its form, or below the menu bar of one that has one.
    QWidget* ClientArea(HWND hwnd) const;
    HWND HandleOf(const QWidget* widget) const;
    // The Qt font that stands in for a template font.
    static QFont FontFor(const std::string& fontName, int pointSize);
    // Draws an icon of the desktop, 32 by 32 pixels unless told, with its top-left corner
    // at x, y.
    void PaintIcon(QPainter& painter, int x, int y, HICON icon, int size = 32);
    void PaintWindow(QPainter& painter, HWND hwnd) override;
    void FormMoved(HWND hwnd, QWidget* form) override;
    QIcon WindowIcon(HICON icon);
    // The directory the next file dialog opens in: the working directory at first, then
    // the directory of the last file chosen.
    void SetDialogDirectory(std::string dir) { directory_ = std::move(dir); }

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    struct Visible {
        QPointer<QWidget> Widget;
        int Kind = 0;
        QString Shown;  // a multi-line edit's text as its widget last showed it
    };
    void Pump();
    void PumpSources();
    void EndFinishedLoops(Desktop& desktop);
    void Sync(HWND hwnd, WindowChange change);
    void SyncEdit(HWND hwnd, QWidget* widget);
    void EditedByUser(HWND hwnd, QWidget* widget);
    void PlaceForm(HWND hwnd, QWidget* form, bool firstShow);
    void LabelFromBefore(HWND hwnd, QWidget* widget);
    // Tells the desktop where a form is, in the record's terms.
    void TellWhere(HWND hwnd, QWidget* form);
    int DialogWidthNeeded(HWND hwnd, const QWidget& form) const;
    QWidget* MakeForm(HWND hwnd, const WindowRecord& w);
    QWidget* MakeChild(HWND hwnd, const WindowRecord& w, int kind, QWidget* parent);
    QWidget* MakeButton(HWND hwnd, const WindowRecord& w, QWidget* parent);
    QWidget* MakeCheckBox(HWND hwnd, const WindowRecord& w, QWidget* parent);
    QWidget* MakeTextEdit(HWND hwnd, const WindowRecord& w, QWidget* parent);
    QWidget* MakeLineEdit(HWND hwnd, const WindowRecord& w, QWidget* parent);
    void FocusedByUser(QWidget* widget);
    void ActivateLater();
    QSvgRenderer* Renderer(HICON icon);

    std::map<HWND, Visible> forms_;
    std::map<const QWidget*, HWND> handles_;
    std::map<HICON, std::unique_ptr<QSvgRenderer>> renderers_;
    struct ModalLoop {
        HWND Dialog;
        QEventLoop* Loop;
    };
    std::vector<ModalLoop> modal_;
    QEventLoop* mainLoop_ = nullptr;
    QTimer* idleTimer_ = nullptr;
    // The descriptors of outside processes the desktop's programs talk to.
    std::vector<QSocketNotifier*> notifiers_;
    QTimer* sourceTimer_ = nullptr;
    bool pumpPosted_ = false;
    bool activatePosted_ = false;
    int syncing_ = 0;   // >0 while the front end itself changes widgets
    HWND editing_ = 0;  // the edit whose text its widget is handing to the desktop
    bool waitCursor_ = false;
    bool settingClipboard_ = false;
    bool clipboardFromOutside_ = false;
    std::string directory_;
};

}  // namespace win::qt
