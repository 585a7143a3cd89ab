#pragma once
// A later copy of the program started while this thread runs the copy that holds the lock: the later copy
// claims on a thread of its own, as its claim waits for the running copy's answer, and this thread runs
// its event loop meanwhile, from which the running copy answers. For test programs that link the program.

#include <QCoreApplication>
#include <chrono>
#include <future>
#include <string>

#include "app/startup/single_instance.h"

// `folder` empty: the folder the program itself would choose.
inline EClaim ClaimBeside(const std::string& name, const std::string& folder, unsigned id,
                          int windowMs = CSingleInstance::kHandOverWindowMs) {
    std::future<EClaim> later = std::async(std::launch::async, [=] {
        CSingleInstance copy(name, folder);
        copy.SetHandOverWindow(windowMs);
        return copy.Claim(id);
    });
    while (later.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return later.get();
}
