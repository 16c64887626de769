/*
 * Tests the built-in printer presets, the cleaning of names for use as file names, and the saving
 * and loading of configurations as JSON files. The first two groups look only at what the service
 * returns. The file tests share a fixture: they save through the service, lay other files beside
 * the saved ones, and load the whole folder to see what comes back or which error is reported.
 */
#include "printing/PrinterConfigService.h"

#include "files/FileNames.h"
#include "files/TestHome.h"
#include "model/BuildPlate.h"

#include <gtest/gtest.h>

using namespace Kelmora::Models;
using namespace Kelmora::Services;

TEST(PrinterPresets, SevenBuiltInConfigurations) {
    PrinterConfigService svc;
    const auto p = svc.GetPresets();
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0].Name, GenericPlateKey);
    struct Row { int arch; double lw, lh, speed, ratio, skirt, cx, cy; };
    // Rows are matched to the presets by position, so the order is part of the test. Row 4 is the
    // one with a 1.2 line width and a 95 ratio, and SaveAndLoadAll relies on it as
    // GetPresets()[4].
    const Row rows[] = {{0, 1.5, 1.0, 1500, 100, 25, 100, 100}, {0, 1.5, 1.0, 1500, 100, 25, 75, 75},
                        {0, 2.0, 1.2, 1200, 100, 25, 100, 100}, {0, 2.0, 1.2, 1500, 100, 25, 100, 100},
                        {1, 1.2, 1.0, 1500, 95, 30, 100, 100},  {0, 1.5, 1.0, 1500, 100, 25, 75, 75},
                        {1, 1.5, 1.0, 1500, 100, 25, 100, 100}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(static_cast<int>(p[i].Architecture), rows[i].arch) << i;
        EXPECT_EQ(p[i].LineWidth, rows[i].lw) << i;
        EXPECT_EQ(p[i].LayerHeight, rows[i].lh) << i;
        EXPECT_EQ(p[i].PrinterSpeed, rows[i].speed) << i;
        EXPECT_EQ(p[i].ExtrusionRatio, rows[i].ratio) << i;
        EXPECT_EQ(p[i].SkirtOffset, rows[i].skirt) << i;
        EXPECT_EQ(p[i].PrinterCenterX, rows[i].cx) << i;
        EXPECT_EQ(p[i].PrinterCenterY, rows[i].cy) << i;
        EXPECT_TRUE(p[i].HeadGCode.empty() && p[i].EndGCode.empty()) << i;
        // Names must differ because a configuration is stored under its name, so two equal names
        // would share one file.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(p[i].Name, p[j].Name);
    }
    // Every call gives new objects.
    auto again = svc.GetPresets();
    again[0].LineWidth = 9;
    EXPECT_EQ(svc.GetPresets()[0].LineWidth, 1.5);
}

TEST(PrinterPresets, FileNamesAreSanitised) {
    EXPECT_EQ(PrinterConfigService::SanitizeFileName("Delta, fine bead"), "Delta, fine bead");
    EXPECT_EQ(PrinterConfigService::SanitizeFileName("a/b"), "a_b");
    EXPECT_EQ(PrinterConfigService::SanitizeFileName("///"), DefaultPrinterConfigName);
    // The result has no separator and no leading dots, so it stays a single name inside the
    // folder.
    EXPECT_EQ(PrinterConfigService::SanitizeFileName("../../x"), "_._x");
}

class PrinterConfigFiles : public TempHomeTest {
protected:
    PrinterConfigService svc;
};

TEST_F(PrinterConfigFiles, SaveAndLoadAll) {
    FolderResult folder = svc.GetConfigDirectory();
    ASSERT_TRUE(folder) << folder.Message();
    EXPECT_TRUE(Kelmora::Services::IsInsideFolder((*folder), home));
    EXPECT_TRUE(svc.LoadAllConfigsAsync()->empty());

    PrinterConfig a = svc.GetPresets()[4];
    a.HeadGCode = "G28\nG1 Z5";
    ASSERT_TRUE(svc.SaveConfigAsync(a));
    PrinterConfig slashes;
    slashes.Name = "//";
    ASSERT_TRUE(svc.SaveConfigAsync(slashes));
    EXPECT_TRUE(std::filesystem::exists((*folder) / (std::string(DefaultPrinterConfigName) + ".json")));

    const std::string text = ReadAll((*folder) / (a.Name + ".json"));
    // Pins the layout on disk: two-space indentation, and the architecture as the number 1 rather
    // than its name, which is why the text in wrong.json does not load.
    EXPECT_NE(text.find("\n  \"lineWidth\": 1.2,\n"), std::string::npos);
    EXPECT_NE(text.find("\"architecture\": 1,"), std::string::npos);

    // A damaged file, a null file, an oversized one and other extensions are skipped.
    WriteAll((*folder) / "broken.json", "{\"lineWidth\": ");
    WriteAll((*folder) / "nothing.json", "null");
    WriteAll((*folder) / "wrong.json", R"({"architecture": "Delta"})");
    // Leading spaces are valid JSON, so the text would still parse; what is tested is the size,
    // three bytes over the limit.
    WriteAll((*folder) / "big.json", std::string(PrinterConfigService::MaxConfigFileBytes + 1, ' ') + "{}");
    WriteAll((*folder) / "notes.txt", "{}");
    PrinterConfigsLoad all = svc.LoadAllConfigsAsync();
    ASSERT_TRUE(all.Ok()) << all.Message();
    ASSERT_EQ(all->size(), 2u);
    const PrinterConfig& back = (*all)[0].Name == a.Name ? (*all)[0] : (*all)[1];
    EXPECT_EQ(back.Name, a.Name);
    EXPECT_EQ(back.Architecture, PrinterArchitecture::Delta);
    EXPECT_EQ(back.ExtrusionRatio, 95);
    EXPECT_EQ(back.HeadGCode, a.HeadGCode);
}

TEST_F(PrinterConfigFiles, ConfigurationTooLargeToReadIsNotSaved) {
    PrinterConfig c;
    c.Name = "Long start code";
    // The start code alone fills the limit, so the JSON with its keys and quotes must exceed it.
    c.HeadGCode.assign(PrinterConfigService::MaxConfigFileBytes, 'G');
    auto w = svc.SaveConfigAsync(c);
    EXPECT_FALSE(w.Ok());
    EXPECT_NE(w.Message().find("can be opened again"), std::string::npos) << w.Message();
    EXPECT_TRUE(svc.LoadAllConfigsAsync()->empty());
    c.HeadGCode.assign(1000, 'G');
    ASSERT_TRUE(svc.SaveConfigAsync(c));
    EXPECT_EQ(svc.LoadAllConfigsAsync()->size(), 1u);
}

TEST_F(PrinterConfigFiles, FolderInTheWayIsReported) {
    auto data = *UserFolders::DataFolder() / std::string(UserFolders::ApplicationFolderName);
    std::filesystem::create_directories(data);
    // A plain file takes the place of the printer folder, so the folder can be neither created nor
    // listed. Loading must then report the error instead of an empty list.
    WriteAll(data / std::string(UserFolders::PrinterFolderName), "a file");
    EXPECT_TRUE(svc.SaveConfigAsync(PrinterConfig{}).Is(Kelmora::ErrorKind::IoFailure));
    EXPECT_TRUE(svc.LoadAllConfigsAsync().Is(Kelmora::ErrorKind::IoFailure));
}
