/*
 * Exercises TRegistry and the VCL file functions against an emulated Windows that every test gets
 * for itself. The registry tests open a key, write or read typed values under it, and check which
 * mismatches raise and which give a default. The last test reaches the same files through host
 * paths and through Windows paths, to show that the two meet.
 */
#include "vcl/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vcl/files.h"
#include "vcl/forms.h"
#include "win/testing/emulated_windows.h"

namespace {

class RegistryTest : public testing::Test {
  protected:
    void SetUp() override { Application->Initialize(); }
    // As a member it is constructed before SetUp runs, so Application->Initialize already finds
    // the emulation in place.
    win::testing::EmulatedWindows windows_;
};

TEST_F(RegistryTest, SettingsKeyIsCreatedAndValuesRoundTrip) {
    {
        // The block destroys this object before the second one opens the key, so the values read
        // back must come from the registry itself.
        TRegistry registry;
        EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
        // The second argument says whether to create a missing key: with false the open fails,
        // with true it succeeds.
        EXPECT_FALSE(registry.OpenKey("\\Quillet\\user", false));
        ASSERT_TRUE(registry.OpenKey("\\Quillet\\user", true));
        EXPECT_FALSE(registry.ValueExists("Speeker"));
        registry.WriteBool("Speeker", false);
        registry.WriteBool("DataControl", true);
        registry.WriteString("Name", "Порт");
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Quillet\\user", false));
    EXPECT_TRUE(registry.ValueExists("Speeker"));
    EXPECT_FALSE(registry.ReadBool("Speeker"));
    EXPECT_TRUE(registry.ReadBool("DataControl"));
    // A boolean is stored as an integer, so true reads back as 1 and has the type rdInteger.
    EXPECT_EQ(registry.ReadInteger("DataControl"), 1);
    EXPECT_EQ(registry.GetDataType("DataControl"), rdInteger);
    EXPECT_EQ(registry.ReadString("Name"), "Порт");
}

TEST_F(RegistryTest, MissingAndMistypedValues) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Quillet\\user", true));
    registry.WriteString("ModalShow", "1");
    // Types are not converted: even the text "1" raises when read as a boolean, as does an integer
    // read as a text.
    EXPECT_THROW(registry.ReadBool("ModalShow"), ERegistryException) << "a text is no integer";
    EXPECT_THROW(registry.ReadBool("Missing"), ERegistryException);
    EXPECT_EQ(registry.ReadString("Missing"), "") << "a missing text reads as empty";
    registry.WriteInteger("Number", 5);
    EXPECT_THROW(registry.ReadString("Number"), ERegistryException);
}

TEST_F(RegistryTest, SerialPortsAndSystemFoldersOfTheMachine) {
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    // No key is open yet, so this path without a leading backslash starts at the root key.
    ASSERT_TRUE(registry.OpenKey("hardware\\devicemap\\serialcomm", false));
    TStringList names;
    registry.GetValueNames(&names);
    ASSERT_GE(names.Count(), 1);
    // The port name is the value's data, so the value names are listed first and then read.
    EXPECT_EQ(registry.ReadString(names[0]), "COM1");
    registry.CloseKey();
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Microsoft\\Windows NT\\CurrentVersion"));
    EXPECT_FALSE(registry.ReadString("SystemRoot").empty());
    registry.CloseKey();
    EXPECT_FALSE(registry.OpenKey("\\Software\\Nothing", false));
}

TEST_F(RegistryTest, RelativeKeysOpenFromTheKeyOpenNow) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Quillet", true));
    ASSERT_TRUE(registry.OpenKey("user", true));
    // "user" has no leading backslash and so opens below the current key; the path is reported
    // without one too.
    EXPECT_EQ(registry.CurrentPath(), "Quillet\\user");
    EXPECT_TRUE(registry.KeyExists("\\Quillet\\user"));
}

TEST_F(RegistryTest, FileFunctionsAndStringListsTakeWindowsPaths) {
    std::filesystem::create_directories(windows_.cwd() / "Doc");
    {
        // The block closes the file, which flushes it before it is read below.
        std::ofstream help(windows_.cwd() / "Doc" / "Tool.txt", std::ios::binary);
        // The file holds code page 1251, one byte a letter; LoadFromFile turns it into the UTF-8
        // text compared below.
        help << "\xCF\xEE\xEC\xEE\xF9\xFC\r\n";
    }
    EXPECT_TRUE(FileExists("Doc\\Tool.txt"));
    TStringList lines;
    lines.LoadFromFile("Doc\\Tool.txt");
    EXPECT_EQ(lines.Text(), "Помощь\r\n");
    lines.SaveToFile("Doc\\Copy.txt");
    EXPECT_TRUE(FileExists("Doc\\Copy.txt"));
    EXPECT_TRUE(DeleteFile("Doc\\Copy.txt"));
    EXPECT_FALSE(FileExists("Doc\\Copy.txt"));
    // Deleting a file that is already gone reports false and does not raise.
    EXPECT_FALSE(DeleteFile("Doc\\Copy.txt"));
    EXPECT_FALSE(FileExists("\\SYSTEM32\\Dport.sys"));
    // "Doc" exists, but as a directory, which does not count as a file.
    EXPECT_FALSE(FileExists("Doc"));
    EXPECT_THROW(lines.LoadFromFile("Doc\\Install.txt"), EFOpenError);
}

}  // namespace
