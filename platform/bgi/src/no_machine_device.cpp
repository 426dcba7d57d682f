#include "machine_device.h"

// Used only in configurations built without the DOS machine: no adapter answers.

namespace bgi {

namespace {

class NoMachine final : public Device {
  public:
    bool has_ega() override { return false; }
    int video_mode() override { return 3; }
    bool set_video_mode(int) override { return false; }
    Surface page(int) override { return {}; }
    void set_palette(int, uint8_t) override {}
    void set_visible_page(int) override {}
    void set_active_page(int) override {}
    bool upper_glyph(uint8_t, uint8_t*) override { return false; }
};

}  // namespace

Device& machine_device() {
    static NoMachine device;
    return device;
}

}  // namespace bgi
