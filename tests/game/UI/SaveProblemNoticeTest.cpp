/*
 * Checks that a failed save is told to the player on the main screen, once per cause and in the
 * chosen language. A preferences store with a settable problem is put into the engine before the
 * game boots; the test then changes the problem, lets time pass and reads the notice and its
 * label. A separate test needs no running game and looks up every text of the notice in ten
 * languages.
 */
#include "game/UI/SaveProblemNotice.h"
#include "UiStage.h"
#include "engine/ui/UiLabel.h"

#include <fstream>
#include <sstream>

using namespace UiTesting;

namespace
{
/// A store whose flushes fail for a reason the test chooses.
class FailingPreferences : public MemoryPreferences
{
public:
    // Left at its default it stands for no problem, and the notice stays hidden.
    SaveProblem problem;
    SaveProblem Problem() const override { return problem; }
};

class SaveProblemNoticeTest : public UiStage
{
protected:
    FailingPreferences* prefs = nullptr;
    void SetUp() override
    {
        UiStage::SetUp();
        auto p = std::make_unique<FailingPreferences>();
        // The plain pointer is taken before the move, because the unique pointer is empty
        // afterwards and the engine owns the store.
        prefs = p.get();
        engine.SetPreferences(std::move(p));
    }
    // Gives null without a main screen, so it is of use after Boot only.
    SaveProblemNotice* Notice()
    {
        SceneObject* o = Main() ? Main()->Object().Find("Header/SaveProblemNotice") : nullptr;
        return o ? o->GetComponent<SaveProblemNotice>() : nullptr;
    }
};
} // namespace

TEST_F(SaveProblemNoticeTest, TellsThePlayerOncePerCauseInHisLanguage)
{
    Boot();
    GameSettings::SetLanguage("German");
    SaveProblemNotice* notice = Notice();
    ASSERT_TRUE(notice);
    UiLabel* label = notice->m_Label.Get();
    Seconds(1);
    EXPECT_FALSE(notice->IsShowing()) << "nothing to tell while saves go through";
    EXPECT_EQ(label->FinalAlpha(), 0.0f);

    prefs->problem = {SaveProblem::Kind::DiskFull, "cannot write x: No space left on device"};
    Seconds(1);
    ASSERT_TRUE(notice->IsShowing());
    EXPECT_EQ(label->Text(), "Der Fortschritt konnte nicht gespeichert werden\nDer Speicher ist voll.");
    EXPECT_GT(label->FinalAlpha(), 0.9f);
    // One second of the showing time has already passed, so this wait ends well after it.
    Seconds(SaveProblemNotice::kShowSeconds);
    EXPECT_FALSE(notice->IsShowing());
    EXPECT_EQ(label->FinalAlpha(), 0.0f);

    Seconds(3);
    EXPECT_FALSE(notice->IsShowing()) << "the same cause is told once";
    prefs->problem = {SaveProblem::Kind::ReadOnly, "cannot create x: Read-only file system"};
    Seconds(1);
    EXPECT_TRUE(notice->IsShowing()) << "a new cause is told";
}

TEST(SaveProblemNoticeTexts, EveryReasonIsInEveryLanguage)
{
    // The text table is shared by the whole process, so it is reset before and after.
    UiLocalization::Reset();
    std::ifstream in(std::string(JW_SOURCE_DIR) + "/assets/Localization/Joinwright.json");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(UiLocalization::LoadTable(text.str(), false, "Joinwright.json"));
    const SaveProblem::Kind kinds[] = {SaveProblem::Kind::DiskFull, SaveProblem::Kind::ReadOnly,
                                       SaveProblem::Kind::Unreadable, SaveProblem::Kind::Other};
    std::vector<std::string> keys = {"@SaveFailed"};
    for (auto k : kinds)
        keys.push_back(SaveProblemNotice::ReasonKey(k));
    for (const char* language : {"English", "German", "Spanish", "Italian", "Polish", "French", "Korean",
                                 "Japanese", "Russian", "Portuguese"})
        for (const auto& key : keys)
            EXPECT_FALSE(UiLocalization::Text(language, key).empty()) << language << " " << key;
    UiLocalization::Reset();
}
