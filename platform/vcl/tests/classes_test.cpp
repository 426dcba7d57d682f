#include "vcl/classes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Records its own destruction in a shared log.
class Probe : public TComponent {
  public:
    // The log is held by reference and written in the destructor, so it must outlive every probe;
    // the tests declare it first for that reason.
    Probe(TComponent* owner, String name, std::vector<String>& log) : TComponent(owner), log_(log) {
        Name = std::move(name);
    }
    // Runs before the base destructor frees the owned components, so an owner is logged ahead of
    // its children.
    ~Probe() override { log_.push_back(Name); }

  private:
    std::vector<String>& log_;
};

TEST(TComponent, OwnerFreesOwnedComponentsLastFirst) {
    std::vector<String> log;
    auto* root = new Probe(nullptr, "root", log);
    auto* a = new Probe(root, "a", log);
    new Probe(a, "a1", log);
    new Probe(root, "b", log);
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(a->Owner(), root);
    delete root;
    // root logs itself, then frees its children from the last: b, then a. a in turn logs itself
    // before freeing a1.
    EXPECT_EQ(log, (std::vector<String>{"root", "b", "a", "a1"}));
}

TEST(TComponent, FreeingAComponentLeavesItsOwner) {
    std::vector<String> log;
    Probe root(nullptr, "root", log);
    auto* a = new Probe(&root, "a", log);
    new Probe(&root, "b", log);
    // Deleting a child must also take it off the owner's list, or root would free it a second time
    // at the end of the test. The list closes up, so b moves to index 0.
    delete a;
    ASSERT_EQ(root.ComponentCount(), 1);
    EXPECT_EQ(root.Components(0)->Name, "b");
    // Names are found without regard to case: "B" finds b.
    EXPECT_EQ(root.FindComponent("B"), root.Components(0));
    EXPECT_EQ(root.FindComponent("a"), nullptr);
    EXPECT_THROW(root.Components(1), EListError);
}

TEST(TComponent, TagAndMovingToAnotherOwner) {
    std::vector<String> log;
    Probe first(nullptr, "first", log);
    Probe second(nullptr, "second", log);
    auto* child = new Probe(&first, "child", log);
    child->Tag = -42;
    // Inserting takes the child away from its former owner, so exactly one of the two frees it.
    second.InsertComponent(child);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(child->Owner(), &second);
    EXPECT_EQ(child->Tag, -42);
}

class Point : public TPersistent {
  public:
    int x = 0;
    void Assign(TPersistent* source) override {
        if (auto* p = dynamic_cast<Point*>(source)) {
            x = p->x;
            return;
        }
        // Reached for a foreign kind and also for null, since dynamic_cast of null gives null. The
        // base class refuses both with EConvertError.
        TPersistent::Assign(source);
    }
};

TEST(TPersistent, AssignCopiesKnownKindsAndRefusesOthers) {
    Point a, b;
    b.x = 5;
    a.Assign(&b);
    EXPECT_EQ(a.x, 5);
    TStringList list;
    EXPECT_THROW(a.Assign(&list), EConvertError);
    EXPECT_THROW(a.Assign(nullptr), EConvertError);
}

TEST(TStringList, AddInsertDeleteAndIndexErrors) {
    TStringList list;
    EXPECT_EQ(list.Add("one"), 0);
    EXPECT_EQ(list.Add(""), 1);
    list.Insert(0, "zero");
    // The list goes from "one", "" to "zero", "one", "" and loses its last line here; Put then
    // turns "one" into "uno".
    list.Delete(2);
    list.Put(1, "uno");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "zero");
    EXPECT_EQ(list.Strings(1), "uno");
    EXPECT_EQ(list.IndexOf("uno"), 1);
    EXPECT_EQ(list.IndexOf("none"), -1);
    EXPECT_THROW(list.Get(2), EListError);
    EXPECT_THROW(list.Get(-1), EListError);
    EXPECT_THROW(list.Delete(5), EListError);
    EXPECT_THROW(list.Insert(3, "x"), EListError);
}

struct TextCase {
    const char* text;
    std::vector<String> lines;
};

class TextSplits : public testing::TestWithParam<TextCase> {};

TEST_P(TextSplits, AtCrLfOrCrLf) {
    TStringList list;
    list.SetText(GetParam().text);
    std::vector<String> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    EXPECT_EQ(lines, GetParam().lines);
}

// A final line end adds no empty line, yet a lone CR LF gives one empty line. LF followed by CR is
// two line ends, not a pair, hence the empty line between a and b in the last case.
INSTANTIATE_TEST_SUITE_P(
    Table, TextSplits,
    testing::Values(TextCase{"", {}}, TextCase{"a", {"a"}}, TextCase{"a\r\nb\r\n", {"a", "b"}},
                    TextCase{"a\nb\rc", {"a", "b", "c"}}, TextCase{"\r\n", {""}},
                    TextCase{"a\r\n\r\nb", {"a", "", "b"}}, TextCase{"a\n\rb", {"a", "", "b"}}));

TEST(TStringList, TextEndsEveryLineWithCrLf) {
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("a");
    list.Add("");
    // The empty last line gets its own CR LF, so splitting this text again gives the same two
    // lines.
    EXPECT_EQ(list.Text(), "a\r\n\r\n");
}

TEST(TStringList, OnChangeOncePerUpdateBatch) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.Add("x");
    EXPECT_EQ(changes, 1);
    list.SetText("a\nb\nc");
    // Replacing all lines counts as one change, not as a clearing and three additions.
    EXPECT_EQ(changes, 2);
    list.Clear();
    // The list is already empty here, so this call reports nothing and the count stops at 3.
    list.Clear();
    EXPECT_EQ(changes, 3);
}

class TempDir : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("vcl_strings_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    String Path(const char* name) const { return (dir_ / name).string(); }
    static String Bytes(const String& path) {
        // Binary mode keeps the bytes as they are on disk, so line ends and encoding can be
        // compared exactly.
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::filesystem::path dir_;
};

TEST_F(TempDir, SaveWritesCp1251WithCrLfAfterEveryLine) {
    TStringList list;
    list.Add("Порт $3F8");
    list.Add("");
    list.SaveToFile(Path("log.txt"));
    // The four Cyrillic letters take one byte each in cp1251. The second CR LF is the empty line.
    EXPECT_EQ(Bytes(Path("log.txt")), "\xCF\xEE\xF0\xF2 $3F8\r\n\r\n");
}

TEST_F(TempDir, LoadReadsCp1251AndAnyLineEnd) {
    {
        // The inner block closes the stream, so the bytes are on disk before the list reads them.
        std::ofstream f(Path("in.txt"), std::ios::binary);
        f << "\xC4\xE0\r\nb\nc\r";
    }
    TStringList list;
    list.Add("old");
    list.LoadFromFile(Path("in.txt"));
    // CR LF, LF and CR each end one line, and "old" is gone because loading replaces the contents.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], "Да");
    EXPECT_EQ(list[2], "c");
}

TEST_F(TempDir, FileFailuresRaiseAndKeepTheList) {
    TStringList list;
    list.Add("keep");
    EXPECT_THROW(list.LoadFromFile(Path("missing.txt")), EFOpenError);
    // Saving does not create missing directories; it raises instead.
    EXPECT_THROW(list.SaveToFile(Path("no/such/dir/x.txt")), EFCreateError);
    EXPECT_EQ(list.Text(), "keep\r\n");
}

TEST(TStrings, AssignCopiesLines) {
    TStringList a, b;
    a.Add("1");
    b.Add("x");
    b.Add("y");
    a.Assign(&b);
    EXPECT_EQ(a.Text(), "x\r\ny\r\n");
    // Assigning a list to itself must keep its lines; clearing the target before copying would
    // lose them.
    a.Assign(&a);
    EXPECT_EQ(a.Count(), 2);
}

}  // namespace

#include "vcl/sets.h"

namespace {

enum TKind { kA, kB, kC };

TEST(TSet, AddRemoveAndCombine) {
    TSet<TKind> set;
    EXPECT_TRUE(set.Empty());
    set << kA << kC;
    EXPECT_TRUE(set.Contains(kA));
    EXPECT_FALSE(set.Contains(kB));
    set >> kA;
    EXPECT_EQ(set, TSet<TKind>{kC});
    // Each value takes the bit of its number: kA is 1, kB 2 and kC 4, together 7. Below, * keeps
    // the common values and - removes those on the right.
    EXPECT_EQ((TSet<TKind>{kA, kB} + TSet<TKind>{kC}).Bits(), 7u);
    EXPECT_EQ((TSet<TKind>{kA, kB} * TSet<TKind>{kB, kC}), TSet<TKind>{kB});
    EXPECT_EQ((TSet<TKind>{kA, kB} - TSet<TKind>{kA}), TSet<TKind>{kB});
}

template <std::size_t N>
struct Sized : TComponent {
    explicit Sized(TComponent* owner) : TComponent(owner) { payload.fill(static_cast<char>(N)); }
    std::array<char, N> payload;
};

// Components small and large live with their bytes intact and go with their owner.
TEST(TComponent, ComponentsOfAnySizeLiveAndGoWithTheirOwner) {
    auto* root = new Sized<8>(nullptr);
    auto* big = new Sized<8000>(root);
    auto* middle = new Sized<300>(root);
    new Sized<40>(middle);
    delete middle;
    auto* again = new Sized<300>(root);
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(big->payload[7999], static_cast<char>(8000 % 256));
    EXPECT_EQ(again->payload[299], static_cast<char>(300 % 256));
    delete root;
}

}  // namespace
