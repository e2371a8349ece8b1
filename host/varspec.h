// Variable records: measurement type, display format and the record itself.
#pragma once

#include <cstdint>

#include "host/pstring.h"

namespace kestgagv {

// Measurement type. 0 stands for "any" wherever a target states a required type.
enum VarType : int {
  kVarAny = 0,
  kVarScale = 1,
  kVarCategorical = 2,
  kVarBuiltin = 3,
};

// Display format record: width (16 bits), format code (8 bits), decimals (8 bits).
struct VarFormat {
  static constexpr std::uint8_t kString = 1;
  static constexpr std::uint8_t kNumeric = 5;
  static constexpr std::uint8_t kPercent = 31;
  // Dates (yyyy-mm-dd), times of day (hh:mm:ss) and both: scale variables held as seconds.
  static constexpr std::uint8_t kDate = 20;
  static constexpr std::uint8_t kTime = 21;
  static constexpr std::uint8_t kDateTime = 22;
  bool IsTemporal() const { return code == kDate || code == kTime || code == kDateTime; }

  std::uint16_t width = 8;
  std::uint8_t code = kNumeric;
  std::uint8_t decimals = 2;

  // Packed form as the host hands it to format-aware controls: width<<16 | code<<8 | decimals.
  long Packed() const { return (long{width} << 16) | (long{code} << 8) | decimals; }
  static VarFormat FromPacked(long packed) {
    return VarFormat{static_cast<std::uint16_t>((packed >> 16) & 0xFFFF),
                     static_cast<std::uint8_t>((packed >> 8) & 0xFF),
                     static_cast<std::uint8_t>(packed & 0xFF)};
  }
  friend bool operator==(const VarFormat&, const VarFormat&) = default;
};

class VarSpec {
 public:
  // Index of records that belong to no dictionary position (members of combined sets).
  static constexpr unsigned kNoIndex = ~0u;

  VarSpec() = default;
  VarSpec(const PString& name, VarType type, const PString& label, unsigned index, unsigned extra)
      : name_(name), label_(label), type_(type), index_(index), extra_(extra) {}
  VarSpec(const VarSpec&) = default;
  VarSpec& operator=(const VarSpec&) = default;
  virtual ~VarSpec() = default;

  const PString& Name() const { return name_; }
  const PString& Label() const { return label_; }
  VarType GetType() const { return type_; }
  // Dictionary index; built-ins carry their flag here, combined-set members kNoIndex.
  unsigned ObsIndex() const { return index_; }
  unsigned Extra() const { return extra_; }

  virtual void SetType(VarType type) { type_ = type; }
  virtual VarFormat GetFormat() const { return format_; }
  virtual void SetFormat(VarFormat format) { format_ = format; }

  void SetName(const PString& name) { name_ = name; }
  void SetLabel(const PString& label) { label_ = label; }

 private:
  PString name_;
  PString label_;
  VarType type_ = kVarAny;
  unsigned index_ = 0;
  unsigned extra_ = 0;
  VarFormat format_;
};

}  // namespace kestgagv
