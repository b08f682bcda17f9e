/*
 * Gives names to message numbers of the flat text table, so that code can ask text() for a message
 * without bare numbers. text() adds the language column to the constant, and the constant divided
 * by seven is the message's row in a LanguageColumn. Values must therefore be multiples of seven
 * and follow the row order of the columns. Inserting or moving a row means changing the later
 * constants here and all seven columns together.
 */
#pragma once

// The messages of the localised text table that the program shows, by their number K (entry
// K + language of the table). Only messages some code shows are named here.
namespace talso::messages {

inline constexpr int FirmwareMenu = 0;
inline constexpr int FirmwareVersion = 7;
inline constexpr int FirmwareDate = 14;
inline constexpr int Menu = 21;
inline constexpr int HomePage = 28;
inline constexpr int Settings = 35;
inline constexpr int Sensors = 42;
inline constexpr int Modes = 49;
inline constexpr int Timers = 56;
inline constexpr int SettingReset = 63;
inline constexpr int ResetQuestion = 70;
inline constexpr int ResetDone = 77;
inline constexpr int Connection = 84;
inline constexpr int ConnectionList = 91;
inline constexpr int WifiSetup = 98;
inline constexpr int AboutApp = 105;
inline constexpr int NewDevicesDetected = 112;
inline constexpr int CurrentSpeed = 119;
inline constexpr int HumiditySensorMode = 126;
inline constexpr int LightSensor = 133;
inline constexpr int MotionSensor = 140;
inline constexpr int TemperatureSensor = 147;
inline constexpr int ExternalSwitch = 154;
inline constexpr int TwentyFourHoursMode = 161;
inline constexpr int HumidityDisable = 168;
inline constexpr int HumidityAuto = 175;
// The step from 175 to 189 passes over entry 182, whose row is blank in the Danish, German and
// English columns.
inline constexpr int HumidityManual = 189;
inline constexpr int DoNotDisturb = 203;
inline constexpr int Period = 210;
inline constexpr int NewConnection = 217;
inline constexpr int CurrentTime = 224;
inline constexpr int IntervalVentilation = 231;
inline constexpr int LowBattery = 238;
inline constexpr int TurnOffDelayTimer = 245;
inline constexpr int TurnOnDelayTimer = 252;
inline constexpr int Minutes = 259;
// ScreenText has a NoDelay too, with its own wording: English reads "0 min ( off )" here and "0
// min (off)" there.
inline constexpr int NoDelay = 266;
inline constexpr int Name = 273;
inline constexpr int EnterConnectionName = 280;
inline constexpr int Id = 287;
inline constexpr int IncorrectDeviceId = 294;
inline constexpr int Cancel = 301;
inline constexpr int Add = 308;
inline constexpr int Save = 315;
inline constexpr int DeleteQuestion = 322;
// Not the text of ScreenText::DefaultConnection: this entry is "Default" in English, the other
// "Via the fan's own Wi-Fi".
inline constexpr int DefaultConnection = 329;
inline constexpr int DefaultConnectionHelp = 336;
inline constexpr int Next = 343;
inline constexpr int WifiModes = 350;
inline constexpr int AccessPoint = 357;
inline constexpr int Client = 364;
inline constexpr int SecurityModes = 371;
inline constexpr int WifiPassword = 378;
// Asks for 8 to 64 characters, while the client's message below also permits an empty password;
// the prompts 406 and 399 carry the ranges that go with them.
inline constexpr int IncorrectApPassword = 385;
inline constexpr int IncorrectClientPassword = 392;
inline constexpr int ClientPasswordPrompt = 399;
inline constexpr int ApPasswordPrompt = 406;
inline constexpr int WifiName = 413;
inline constexpr int EnterWifiName = 420;
inline constexpr int WifiNamePrompt = 427;
inline constexpr int IpAddress = 434;
inline constexpr int Receive = 441;
inline constexpr int Apply = 448;
inline constexpr int HumidityHelp = 455;
// Carries "%1" where the fan's device ID goes.
inline constexpr int AccessPointSetupDone = 469;
inline constexpr int Version = 476;
inline constexpr int DevelopedBy = 483;
inline constexpr int Warning = 497;
inline constexpr int NoCommunication = 504;
inline constexpr int ExitQuestion = 511;
inline constexpr int ExternalSwitchHelp = 518;
inline constexpr int TwentyFourHoursHelp = 525;
inline constexpr int SilentModeHelp = 532;
inline constexpr int IntervalVentilationHelp = 539;
inline constexpr int WifiModesHelp = 567;
inline constexpr int WifiStep1 = 574;
inline constexpr int WifiStep2 = 581;
inline constexpr int Rpm = 595;
inline constexpr int Failure = 602;
inline constexpr int ApplyQuestion = 609;
// Last row of the table: 616 / 7 = 88 with 89 messages, so its Polish entry, 622, is the final one
// of 623.
inline constexpr int ResetButton = 616;

} // namespace talso::messages
