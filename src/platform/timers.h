// Window timers: each tick arrives on the program's one thread, as every command does.
#pragma once

namespace tessarune {

class Timers {
public:
    virtual ~Timers() = default;
    // Starts the timer, or restarts it with the new period when it runs.
    virtual void startTimer(int id, int milliseconds) = 0;
    virtual void stopTimer(int id) = 0;
};

void installTimers(Timers* timers);
Timers& timers();

}  // namespace tessarune
