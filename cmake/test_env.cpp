// Sets the environment variables a test program was built to run with, before any test runs.
#include <cstdlib>
#include <string>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        std::string all = KIT_TEST_ENV;
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            std::string item = all.substr(start, end - start);
            size_t eq = item.find('=');
            if (eq != std::string::npos)
                setenv(item.substr(0, eq).c_str(), item.substr(eq + 1).c_str(), 1);
            start = end + 1;
        }
    }
} environment;

}  // namespace
