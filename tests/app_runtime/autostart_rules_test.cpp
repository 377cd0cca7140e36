#include "app_runtime/autostart_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellora::app_runtime {
namespace {

TEST(AutostartRules, CommandText) {
    EXPECT_EQ(autostart_command(u"C:\\Program Files\\Vellora\\vellora.exe"),
              u"\"C:\\Program Files\\Vellora\\vellora.exe\" --background");
    // The file name is compared without regard to ASCII case; the path is kept as it is.
    EXPECT_EQ(autostart_command(u"D:\\Apps\\VELLORA.EXE"),
              u"\"D:\\Apps\\VELLORA.EXE\" --background");
    EXPECT_EQ(autostart_command(u"D:\\应用\\Vellora.exe"),
              u"\"D:\\应用\\Vellora.exe\" --background");
}

TEST(AutostartRules, RefusedExecutables) {
    const std::u16string refused[] = {
        u"",
        u"C:\\Tools\\app_runtime_tests.exe",
        u"C:\\Tools\\vellora.exe.bak",
        u"C:\\Tools\\xvellora.exe",
        u"C:\\vellora.exe\\other.exe",
        u"C:\\Tools\\vellora",
        // Not valid Unicode: an unpaired surrogate in a folder name.
        std::u16string(u"C:\\a") + char16_t(0xD800) + u"\\vellora.exe",
        // A quote would end the quoted path early.
        u"C:\\a\" --evil \"\\vellora.exe",
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        EXPECT_FALSE(autostart_command(path).has_value());
    }
}

TEST(AutostartRules, LengthLimitCountsTheNul) {
    // Quote + path + quote + " --background" (13) + NUL must fit in 260 units.
    const std::u16string name = u"\\vellora.exe";
    const std::size_t fixed = 2 + 13 + 1 + name.size() + 2;  // quotes, option, NUL, name, "C:"
    const std::u16string fits = u"C:" + std::u16string(260 - fixed, u'a') + name;
    const auto command = autostart_command(fits);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->size() + 1, 260u);
    const std::u16string too_long = u"C:" + std::u16string(261 - fixed, u'a') + name;
    EXPECT_FALSE(autostart_command(too_long).has_value());
}

TEST(AutostartRules, SizePresence) {
    EXPECT_FALSE(autostart_size_present(0));
    EXPECT_FALSE(autostart_size_present(2));  // only the terminator
    EXPECT_TRUE(autostart_size_present(4));
}

}  // namespace
}  // namespace vellora::app_runtime
