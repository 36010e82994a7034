#pragma once
// A person at the real widgets: steps that wait for a modal window (a file dialog, a
// message box, a dialog made from a template) and then act on it as a person would,
// with QTest's keys and clicks. Steps run in order from inside the modal loops.
//
//   Person person;
//   person.When<QMessageBox>([](QMessageBox* box) { ... box->button(QMessageBox::Ok)->click(); });
//   QTest::mouseClick(button, Qt::LeftButton);  // returns once the command is done
//   EXPECT_TRUE(person.Done());

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <string>

namespace tagloom::test {

class Person {
  public:
    Person();
    ~Person();

    // The next step: wait until the active modal window is a T that is shown, then act.
    template <class T>
    void When(std::function<void(T*)> act, std::string what = {}) {
        steps_.push_back({std::move(what), [act](QWidget* w) {
                              auto* t = qobject_cast<T*>(w);
                              if (t == nullptr) {
                                  return false;
                              }
                              act(t);
                              return true;
                          }});
    }
    // Any modal window whose title is this.
    void WhenTitled(const QString& title, std::function<void(QWidget*)> act);
    bool Done() const { return steps_.empty(); }

  private:
    struct Step {
        std::string What;
        std::function<bool(QWidget*)> Act;
    };
    void Look();

    std::deque<Step> steps_;
    QTimer timer_;
    int looks_ = 0;  // a modal window nobody has a step for is closed after a while
    QWidget* stuck_ = nullptr;
};

// Lets Qt work until the condition holds (loading a directory runs in a thread); false
// if it never does.
bool WaitFor(const std::function<bool()>& condition);

// Typed into a widget key by key, then Enter.
void TypeAndEnter(QWidget* widget, const QString& text);

}  // namespace tagloom::test
