// One copy's claim of the single running copy as a process of its own, for tests that start many at once:
// arguments name the copies and the folder where they meet. It waits for a line on standard input, so that
// the test can let all copies claim at the same moment, claims with the object id 7 and writes what it
// found: "first", "handed over" or "no answer". The first copy then holds the lock and answers later
// copies until its standard input ends.

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

#include "app/startup/single_instance.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    char line[16];
    if (argc != 3 || !std::fgets(line, sizeof line, stdin)) return 2;
    CSingleInstance copy(argv[1], argv[2]);
    const EClaim claim = copy.Claim(7);
    std::puts(claim == EClaim::kFirst ? "first" : claim == EClaim::kHandedOver ? "handed over" : "no answer");
    std::fflush(stdout);
    if (claim != EClaim::kFirst) return 0;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
