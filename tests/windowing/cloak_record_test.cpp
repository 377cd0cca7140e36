#include "windowing/cloak_record.hpp"

#include <gtest/gtest.h>

namespace vellora::windowing {
namespace {

TEST(CloakRecordOnWindow, PacksEveryFieldAndRefusesTornRecords) {
    CloakRecord r;
    r.had_layered_attributes = true;
    r.color_key = 0x00ABCDEF;
    r.alpha = 200;
    r.layered_flags = 3;
    r.old_ex_style = 0x00080100;
    r.added_bits = 0x08000020;
    r.process_id = 0xFFFFFFF0u;
    const PackedCloak p = pack_cloak(r);
    EXPECT_EQ(unpack_cloak(p), r);
    EXPECT_NE(p.style, 0u);
    EXPECT_NE(p.layered, 0u);
    EXPECT_NE(p.process, 0u);

    CloakRecord plain;  // a window without any of the bits, nothing layered before
    plain.added_bits = 0x00080020;
    plain.process_id = 4;
    EXPECT_EQ(unpack_cloak(pack_cloak(plain)), plain);

    PackedCloak torn = p;
    torn.layered = 0;  // one property missing
    EXPECT_FALSE(unpack_cloak(torn));
    EXPECT_FALSE(unpack_cloak(PackedCloak{}));
}

}  // namespace
}  // namespace vellora::windowing
