// Profiling the machine: what it is, found once and kept for the whole run.
#include "frame/machine_profile.h"

#include "frame/environment_lookup.h"
#include "frame/numeric_unit.h"

// Fills gProfile from DOS, the BIOS, the ports and two environment settings; the palette, vector
// and process-end code rely on it afterwards. The order in BuildMachineProfile matters: the
// processor class decides how a coprocessor is looked for, and the adapter gives the default for
// snow avoidance. In both cases a yes or no from the environment wins over what was found.
MachineProfile gProfile;

namespace {

constexpr uint16_t kMonochromeStatusPort = 0x3BA;
constexpr uint16_t kHerculesReads = 32768;
constexpr uint16_t kHerculesChanges = 10;
constexpr uint16_t kEquipmentCoprocessorBit = 0x0002;

// Hercules: within 32,768 reads, bit 7 of the status port differs 10 times from
// its value at the first read.
bool IsHercules() {
  const uint8_t first = platform::ReadPort(kMonochromeStatusPort) & 0x80;
  uint16_t differing = 0;
  for (uint16_t read = 0; read < kHerculesReads; ++read) {
    // The differing reads need not follow one another; a bit that never moves costs all the reads
    // before the answer is no.
    if ((platform::ReadPort(kMonochromeStatusPort) & 0x80) != first && ++differing >= kHerculesChanges) return true;
  }
  return false;
}

bool DecideCoprocessor(Setting setting, platform::ProcessorClass processor) {
  if (setting == Setting::Yes) return true;
  if (setting == Setting::No) return false;
  // For the 8086 class the equipment word is not consulted; a status low byte of 0 from the probe
  // counts as present.
  if (processor == platform::ProcessorClass::I8086) return platform::ProbeCoprocessorStatusLowByte() == 0;
  return (platform::EquipmentWord() & kEquipmentCoprocessorBit) != 0;
}

}  // namespace

DisplayAdapter IdentifyDisplayAdapter() {
  const platform::DisplayCombination combination = platform::ReadDisplayCombination();
  // Codes 7 and 8 are VGA with a monochrome or a colour display. This test has to come first,
  // since a VGA also answers the EGA query and would be taken for an EGA.
  if (combination.supported && (combination.activeCode == 7 || combination.activeCode == 8)) {
    return DisplayAdapter::VideoGraphicsArray;
  }
  const platform::EgaInfo ega = platform::ReadEgaInfo();
  if (ega.present) return ega.monochrome ? DisplayAdapter::EnhancedMonochrome : DisplayAdapter::EnhancedColour;
  if (platform::ReadVideoMode().mode == 7) return IsHercules() ? DisplayAdapter::Hercules : DisplayAdapter::Monochrome;
  return DisplayAdapter::ColourGraphics;
}

bool HasPaletteRegisters(DisplayAdapter adapter) {
  return adapter == DisplayAdapter::EnhancedColour || adapter == DisplayAdapter::EnhancedMonochrome ||
         adapter == DisplayAdapter::VideoGraphicsArray;
}

void BuildMachineProfile() {
  gProfile.dosVersion = platform::GetDosVersion();
  const SettingPair settings = LookUpSettings("87", "CGASNOWCHK");
  const Setting coprocessorSetting = settings.first;
  const Setting snowSetting = settings.second;
  gProfile.processorClass = platform::ProbeProcessorClass();
  gProfile.coprocessorPresent = DecideCoprocessor(coprocessorSetting, gProfile.processorClass);
  gProfile.baseControlBits = 0;
  if (gProfile.coprocessorPresent) {
    // Initialising first means that the bits kept are the coprocessor's own defaults, not what an
    // earlier program left in the control word.
    platform::InitialiseCoprocessor();
    gProfile.baseControlBits = platform::ReadCoprocessorControlWord() & kBaseControlMask;
  }
  gProfile.adapter = IdentifyDisplayAdapter();
  gProfile.snowAvoidance = gProfile.adapter == DisplayAdapter::ColourGraphics;
  // A missing setting changes nothing: yes turns avoidance on even for a VGA, no turns it off even
  // for a ColourGraphics adapter.
  if (snowSetting == Setting::Yes) gProfile.snowAvoidance = true;
  if (snowSetting == Setting::No) gProfile.snowAvoidance = false;
}
