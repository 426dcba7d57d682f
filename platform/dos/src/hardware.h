#pragma once
// The machine's clock and I/O bus, from the PC hardware models.

#include "hw/bus.h"
#include "hw/clock.h"

namespace dos {

class Machine;

class MachineClock {
  public:
    MachineClock() : bus_(clock_) {}
    hw::VirtualClock& clock() { return clock_; }
    hw::Bus& bus() { return bus_; }

  private:
    hw::VirtualClock clock_;
    hw::Bus bus_;
};

MachineClock& machine_clock(Machine& m);

}  // namespace dos
