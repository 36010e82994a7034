#include "tests/qt/person.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace tagloom::test {

Person::Person() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
}

Person::~Person() {
    for (const Step& s : steps_) {
        ADD_FAILURE() << "the person's step \"" << s.What << "\" was never reached";
    }
}

void Person::WhenTitled(const QString& title, std::function<void(QWidget*)> act) {
    steps_.push_back({title.toStdString(), [title, act](QWidget* w) {
                          if (w->windowTitle() != title) {
                              return false;
                          }
                          act(w);
                          return true;
                      }});
}

void Person::Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        looks_ = 0;
        return;
    }
    if (!modal->isActiveWindow()) {
        modal->activateWindow();  // a person acts on the window in front of them
        return;
    }
    if (!steps_.empty()) {
        Step step = steps_.front();
        timer_.stop();  // the step may run a loop of its own
        bool acted = step.Act(modal);
        timer_.start();
        if (acted) {
            steps_.pop_front();
            looks_ = 0;
            return;
        }
    }
    // A window that no step is for would hang the test: close it and say so. This is
    // no timing check; it only ends a test that has already gone wrong.
    if (modal != stuck_) {
        stuck_ = modal;
        looks_ = 0;
    }
    if (++looks_ == 2000) {
        ADD_FAILURE() << "unexpected modal window \"" << modal->windowTitle().toStdString() << "\"";
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }
}

bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) {
            return true;
        }
        QTest::qWait(5);
    }
    return condition();
}

void TypeAndEnter(QWidget* widget, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->selectAll();
    }
    QTest::keyClicks(widget, text);
    QTest::keyClick(widget, Qt::Key_Return);
}

}  // namespace tagloom::test
