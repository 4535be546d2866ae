// Loses one block on purpose in a handler that Qt's event loop calls, in a
// window with text (so fontconfig reads its configuration and Qt starts its
// threads): valgrind with Graph's suppressions must still report it, or
// graph_valgrind's clean runs would prove nothing.
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdlib>
#include <cstring>

static void *volatile kept;

__attribute__((noinline)) static void lose_a_block()
{
    kept = std::malloc(64);
    std::memset(kept, 1, 64);
    kept = nullptr;
}

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    QLabel Label(QStringLiteral("Velmora"));
    Label.show();
    QTimer::singleShot(0, [] {
        lose_a_block();
        QApplication::quit();
    });
    return App.exec();
}
