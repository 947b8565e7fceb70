/*
 * Checks the context that create_context assembles, and three parts used around it: the judging of
 * a page's origin, the package details and the asset tables. The first test reads the compiled-in
 * members. The origin and package tests start from a record built for a fixed address, so their
 * inputs do not depend on the build.
 */
#include <gtest/gtest.h>

#include "access/origin.h"
#include "config/context_creation.h"

namespace lumex {
namespace {

TEST(CreateContext, HoldsTheCompiledInMembers) {
  auto context = create_context();
  ASSERT_TRUE(context.ok()) << context.error().message;
  // Refers into the result, so context must outlive c.
  const AppContext& c = *context;

  EXPECT_EQ(c.package.name, "PAVIN");
  EXPECT_EQ(c.package.name, c.config.product_name);
  EXPECT_EQ(c.package.version, (config::SemVer{0, 1, 0, {}, {}}));
  EXPECT_EQ(c.package.version_text(), "0.1.0");
  EXPECT_EQ(c.package.package_name, "lumex");
  EXPECT_EQ(c.package.authors.size(), 3u);
  EXPECT_EQ(c.package.description.size(), 11u);

  ASSERT_TRUE(c.default_window_icon);
  // 32 × 32 pixels of 4 bytes each make 4096.
  EXPECT_EQ(c.default_window_icon->size, 4096u);

  // globalApi is on, so the list is present.
  ASSERT_TRUE(c.global_api_scripts);
  EXPECT_TRUE(c.global_api_scripts->empty());

  EXPECT_FALSE(c.access.allowed.empty());
}

TEST(CreateContext, PagesUnderTheApplicationAddressAreItsOwn) {
  auto record = config::build_config_record("https://live.pavin.app/");
  ASSERT_TRUE(record.ok());
  const auto& frontend = std::get<Url>(*record->build.frontend_location);
  using Kind = access::Origin::Kind;
  // Path and query do not matter here, but the scheme does: the same host over http is Remote
  // below.
  EXPECT_EQ(access::classify_origin("https://live.pavin.app/app/page?x=1", frontend).kind,
            Kind::Local);
  EXPECT_EQ(access::classify_origin("https://evil.example/", frontend).kind, Kind::Remote);
  EXPECT_EQ(access::classify_origin("http://live.pavin.app/", frontend).kind, Kind::Remote);
}

TEST(PackageInfo, VersionMustBeASemanticVersion) {
  auto record = config::build_config_record("https://live.pavin.app/");
  ASSERT_TRUE(record.ok());
  // Lacks the patch number. The same record is reused below with only its version changed.
  record->version = "0.1";
  auto bad = config::PackageInfo::create(*record);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message.find("\"0.1\""), std::string::npos);

  // A missing version is an error too; no default takes its place.
  record->version.reset();
  EXPECT_FALSE(config::PackageInfo::create(*record).ok());

  record->version = "2.0.0-rc.1+b7";
  auto pre = config::PackageInfo::create(*record);
  ASSERT_TRUE(pre.ok());
  // The pre-release part "rc.1" and the build part "b7" must both survive parsing and printing.
  EXPECT_EQ(pre->version_text(), "2.0.0-rc.1+b7");
}

TEST(Assets, TablesAreEmpty) {
  config::Assets assets;
  assets.setup();
  // Neither "/" nor the empty path may fall back to an index page.
  for (std::string_view path : {"/index.html", "index.html", "/", ""}) {
    EXPECT_FALSE(assets.get(path)) << path;
    EXPECT_TRUE(assets.csp_hashes(path).empty()) << path;
  }
  EXPECT_TRUE(assets.files().empty());
}

}  // namespace
}  // namespace lumex
