/*
 * Keeps page-made RGBA images in the calling page load's resource table and reads them back by
 * resource id. Creating one checks the sides, then the byte count, then the bytes themselves, so
 * that cheap checks come before the copy. The read commands share one lookup and differ in what
 * they return: raw pixels or the dimensions.
 */
#include "bridge/families/image_family.h"

#include "backend/backend.h"
#include "bridge/args.h"
#include "bridge/errors.h"
#include "bridge/page_load.h"
#include "bridge/resources.h"
#include "bridge/shell_services.h"

namespace lumex::bridge {

namespace {

// The largest side of an image the page may make: larger rasters are refused before any byte is
// copied.
constexpr std::uint32_t kMaxSide = 16384;

// The bytes of an `rgba` argument: a typed array or buffer on the page (a binary value here), or
// a list of numbers 0 to 255.
Result<std::vector<std::uint8_t>> to_bytes(const Json& value) {
  if (value.is_binary()) return std::vector<std::uint8_t>(value.get_binary());
  if (!value.is_array()) return Error{errors::invalid_type(describe_value(value), "a byte array")};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const Json& element : value) {
    // A number such as 1.0 is stored as floating point and is refused here, although its value
    // would fit.
    if (!element.is_number_integer()) {
      return Error{errors::invalid_type(describe_value(element), "u8")};
    }
    // Reads the value in the signedness it is stored with, so a huge unsigned number is not
    // wrapped into a negative one before the test. 255 passes, while 256 and -1 are refused.
    const bool in_range = element.is_number_unsigned() ? element.get<std::uint64_t>() <= 255
                                                       : element.get<std::int64_t>() >= 0 &&
                                                             element.get<std::int64_t>() <= 255;
    if (!in_range) return Error{errors::invalid_value(describe_value(element), "u8")};
    bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
  }
  return bytes;
}

Result<std::shared_ptr<backend::RgbaImage>> make_image(const Args& args) {
  auto width = args.u32("width");
  if (!width) return width.error();
  auto height = args.u32("height");
  if (!height) return height.error();
  if (*width == 0 || *height == 0 || *width > kMaxSide || *height > kMaxSide) {
    return Error{errors::image_size_out_of_range(*width, *height, kMaxSide)};
  }
  // Four bytes per pixel: a 2 by 3 image needs 24. The side limit caps this at 16384 * 16384 * 4 =
  // 1073741824.
  const std::uint64_t needed = std::uint64_t{*width} * *height * 4;
  // The length is checked before the list is read, so a wrong size costs no copy.
  auto member = args.required_bytes("rgba");
  if (!member) return member.error();
  const Json& list = **member;
  const std::size_t length = list.is_binary() ? list.get_binary().size() : list.size();
  // Only lists and binary values are measured. For other types `length` is not a byte count, and
  // `to_bytes` reports the wrong type instead.
  if ((list.is_array() || list.is_binary()) && length != needed) {
    return Error{errors::image_length_mismatch(length, *width, *height)};
  }
  auto rgba = to_bytes(list);
  if (!rgba) return args.error("rgba", rgba.error().message);
  return std::make_shared<backend::RgbaImage>(
      backend::RgbaImage{*width, *height, std::move(*rgba)});
}

class ImageFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "image"; }

  bool handle(CommandCall& call, ShellServices&) override {
    const std::string& command = call.command;
    // Both names are recognised, so the call is answered with a rejection and counts as handled
    // instead of returning false.
    if (command == "from_bytes" || command == "from_path") {
      std::move(call.answer).reject(errors::image_decoding_unsupported(command));
      return true;
    }
    // Unknown commands leave before the arguments or the resource table are touched.
    if (command != "new" && command != "rgba" && command != "size") return false;

    const Args args(call);
    ResourceTable& table = resources_of(call.page);
    if (command == "new") {
      auto image = make_image(args);
      if (!image) return reject(call, image.error());
      // The resource id is the whole answer; the page passes it back as `rid`.
      std::move(call.answer).resolve(Json(table.add(std::move(*image))));
      return true;
    }
    auto rid = args.u32("rid");
    if (!rid) return reject(call, rid.error());
    auto image = table.image(*rid);
    if (!image) return reject(call, image.error());
    if (command == "rgba") {
      std::move(call.answer).resolve_bytes((*image)->rgba);
    } else {
      std::move(call.answer).resolve({{"width", (*image)->width}, {"height", (*image)->height}});
    }
    return true;
  }

 private:
  // Returns true because a rejected call has been handled, which lets `handle` reject and return
  // in one statement.
  static bool reject(CommandCall& call, const Error& error) {
    std::move(call.answer).reject(error.message);
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandFamily> make_image_family() { return std::make_unique<ImageFamily>(); }

}  // namespace lumex::bridge
