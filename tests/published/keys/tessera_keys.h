// The published vectors' two keys: test keys, printed in
// vectors/manifest.json beside the files they made, and no build's own.
// make_vectors and the copy of the tool's library it runs are compiled with
// this folder ahead of the build's generated header, so the vectors come
// out the same whatever keys the build was configured with.
#pragma once

#include <cstdint>

namespace tessera {

// record_key for the vectors' gtk files: 55f188118651addfad889b044d403f33.
inline constexpr std::uint8_t record_key_bytes[16] = {
    0x55, 0xf1, 0x88, 0x11, 0x86, 0x51, 0xad, 0xdf,
    0xad, 0x88, 0x9b, 0x04, 0x4d, 0x40, 0x3f, 0x33};

// key_prefix for the vectors' qel files: a7502504835e5010c52efde5b653c104.
inline constexpr std::uint8_t key_prefix[16] = {
    0xa7, 0x50, 0x25, 0x04, 0x83, 0x5e, 0x50, 0x10,
    0xc5, 0x2e, 0xfd, 0xe5, 0xb6, 0x53, 0xc1, 0x04};

}  // namespace tessera
