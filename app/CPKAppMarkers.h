/*
 * Supplies the marker texts as compile-time constants, with no functions or changing state.
 * CPKApp::writeStartupLog takes a line as a juce::String, to which these convert, and
 * CPKApp::showSplashMessage accepts one directly as its marker. Start-up markers come first and
 * the shutdown pair last.
 */
#pragma once

// The fixed lines of "Startup.log": one is written before each start-up and shutdown step, so the
// last line after a failed start names the step that did not finish. They are written exactly as
// they stand, including the letters that are not hexadecimal.
namespace plektra::startup
{
// Each text has to stay different from the others, since it alone tells which step a log line
// belongs to. To read a log, search here for its last line: one starting with ED1D9D28 leads to
// fontManager. The order of lines in the log follows the calls that write them, not the order of
// these declarations.
inline constexpr const char* quickTime = "E2BA713C-7DB9-4506-9A01-D5DE8EF30A1C";
inline constexpr const char* resources = "0B9589C1-C8E8-4870-B0C8-E73DF194C161";
// The third group mixes in lower-case letters, as in several markers below. Changing the case
// would make an exact search miss the lines in existing logs.
inline constexpr const char* preferences = "1DAE75A4-F09D-4bf4-B3EB-9B5F24A2E648";
inline constexpr const char* stepOneDone = "9877937A-82E7-44ff-ACB5-1517980B1D58";
// CPKApp has a path of its own for ending after a failed driver check, so a log that breaks off
// near this marker need not mean a crash.
inline constexpr const char* driverCheck = "5430B458-20F1-41f5-8AE5-F01DB1948591";
inline constexpr const char* fontManager = "ED1D9D28-AB7E-4fd6-B94C-B1F1EE7A164E";
inline constexpr const char* splashScreen = "B394A43F-44BC-4e43-BFDE-DCD7B27F9E95";
// The splash markers are separate from those of the managers, so a change of splash message and
// the creation of a manager can be told apart in the log.
inline constexpr const char* splashAudioEngine = "EF41A901-4BCD-4174-BD20-E96ABA1C42F1";
inline constexpr const char* guidManager = "415BBEC5-FAEE-4dc6-9FFF-AF9AC651A59F";
inline constexpr const char* splashEffectEngine = "0C07959E-BF00-4e6f-85D6-CE983D65ECF2";
inline constexpr const char* cpuSelector = "83931088-4334-49ed-9A1C-A6353BA84E4C";
inline constexpr const char* taskManager = "AA4AB304-3179-4963-84ED-3F90D6FA3E3B";
inline constexpr const char* audioProcessor = "BAD1061C-F472-4794-B795-5DF4A6458B38";
inline constexpr const char* effectManager = "E8B9D002-EA80-4e58-9EBF-67A5408EFDC8";
inline constexpr const char* playerManager = "61CA500B-203F-443b-8BBF-20FB021DD884";
inline constexpr const char* auditionManager = "D815498F-598E-4d0b-8AA6-047E40E5DC1E";
inline constexpr const char* audioDeviceManager = "10239A6E-AE3C-4598-9041-9B5C32C86474";
inline constexpr const char* tunerManager = "205728F5-0031-44a0-9A76-3CD1D1A659DC";
inline constexpr const char* snapshotManager = "3CAD2AF2-45FA-4e43-8AE3-1B38E9D408C9";
inline constexpr const char* splashLibrary = "3D1C7E63-1C4F-48cb-BCF5-F40416461072";
inline constexpr const char* searchManager = "95C361BE-3610-416d-B5F6-72BCC2F282D1";
inline constexpr const char* libraryManager = "F3F4DDE8-3BE8-4eed-A3BC-8AC51E68742A";
inline constexpr const char* imageManager = "237EABA4-2E33-4eba-B6BD-B8EFF7E29652";
inline constexpr const char* guiManager = "C3EA93B3-B0DA-4144-858D-C7A4960D3520";
inline constexpr const char* commandManager = "D093DAF6-6FE7-438d-8FB0-AEA4D2AAEAE8";
inline constexpr const char* accountValidator = "9EA39656-1B3C-48b6-AA73-E0A45FD2F7F1";
inline constexpr const char* revalidate = "A0E3EA4F-2D6F-41e8-8B9C-A9F3B401D59F";
inline constexpr const char* dataProviders = "6B02AEA3-63C3-4ba1-8538-369AC4A9DA34";
inline constexpr const char* processorLinks = "F4DFC117-AD53-40e4-B8EE-7D7C41CF7B10";
inline constexpr const char* autoloadManager = "7B93C3FA-8100-433a-A578-00B926C2A069";
// Letters such as J and Q rule out handling this as a number or a parsed UUID: converting it and
// back would not give the same text. The same goes for processorAffinity and keyHandler, so
// compare markers as plain strings.
inline constexpr const char* processPriority = "33DJOREQ-DJ34-EJ35-EJD2-83027208DJ28";
inline constexpr const char* processorAffinity = "8JEO7EJ2-E8G3-1E31-ADL3-9DJE8DHJ9DJE";
inline constexpr const char* splashGraphicEngine = "3E998613-A548-4173-A44D-A729548338B8";
inline constexpr const char* keyHandler = "14513413-EJE3-4802-S480-EU83H1JO9401";
inline constexpr const char* mainWindow = "14AC374E-B3BD-43b7-90A8-3F7DF4545036";
inline constexpr const char* tooltipWindow = "5DF4A705-802B-4f50-AE79-581704610452";
inline constexpr const char* debugWindow = "F1555D6C-B849-41ba-91F8-BBBA95C780A6";
inline constexpr const char* autoSave = "4C6E9444-5E2B-4d88-9FB6-67D4AA511141";
inline constexpr const char* removeSplash = "5DAE696E-40DF-4038-85E2-6C237B7DF5CB";
inline constexpr const char* libraryWarnings = "1CF3FAF0-5832-432c-B7CE-89B0092D983D";
inline constexpr const char* softwareUpdate = "967D9C59-DB0F-47b4-8A9A-E7FE60DA40B5";
inline constexpr const char* complete = "908D50B7-3439-4199-9E41-59FD1994B12D";

// A log with this line but no shutdownEnd after it points to a shutdown that stopped in between.
// The steps in between have no markers here; CPKApp::getShutdownSteps keeps their names in memory.
inline constexpr const char* shutdownBegin = "5F967FFA-2606-420c-8C4E-D01861916E46";
inline constexpr const char* shutdownEnd = "E588CB43-F387-4fa9-9887-810CE4402E2A";
} // namespace plektra::startup
