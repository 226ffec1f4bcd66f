// The old interface's frame locks on a simulated camera, through the public
// old header only: a snap of one frame, its data lock (the simulator's
// pattern) and its bitmap lock (each 16-bit sample through the display LUT,
// rows as in the image).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>

#include "apitree.h"
#include "grabsim_pattern.h"
#include "zeloapi3.h"

namespace {

const int kWidth = 32;
const int kHeight = 4;

#define OLDAPI(name) auto name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name))

} // namespace

TEST(OldInterfaceLocks, SnapThenDataAndBitmapOfTheSameFrame)
{
	zelotest::ApiTree tree{ "e2eold" };
	tree.addLibrary(ZELOAPI_LIB);
	tree.addLibraryAs(E2E_MODULE, "libzelodig.so");
	tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
	tree.writeEtc("modules/zelodig.conf", "path\t" + tree.api() + "libzelodig.so\n");
	tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\ncamera.type 11\nframe.width " +
						      std::to_string(kWidth) + "\nframe.height " +
						      std::to_string(kHeight) + "\nframe.period 2\n");
	void *lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, lib) << dlerror();
	OLDAPI(zelo_init);
	OLDAPI(zelo_uninit);
	OLDAPI(zelo_open);
	OLDAPI(zelo_close);
	OLDAPI(zelo_getlasterror);
	OLDAPI(zelo_setdatatype);
	OLDAPI(zelo_setbitstype);
	OLDAPI(zelo_setbitsinputlutrange);
	OLDAPI(zelo_setbitsoutputlutrange);
	OLDAPI(zelo_precapture);
	OLDAPI(zelo_allocframe);
	OLDAPI(zelo_capture);
	OLDAPI(zelo_wait);
	OLDAPI(zelo_idle);
	OLDAPI(zelo_freeframe);
	OLDAPI(zelo_lockdata);
	OLDAPI(zelo_lockbits);
	OLDAPI(zelo_unlockdata);
	OLDAPI(zelo_unlockbits);

	int32_t count = 0;
	ASSERT_TRUE(zelo_init(nullptr, &count, nullptr));
	ASSERT_EQ(1, count);
	HZELO h = nullptr;
	ASSERT_TRUE(zelo_open(&h, 0, nullptr));
	auto lasterror = [&]() { return zelo_getlasterror(h, nullptr, 0); };

	ASSERT_TRUE(zelo_setdatatype(h, ZELO_DATATYPE_MONO16)) << std::hex << lasterror();
	ASSERT_TRUE(zelo_setbitstype(h, ZELO_BITSTYPE_INDEX8)) << std::hex << lasterror();
	ASSERT_TRUE(zelo_setbitsinputlutrange(h, 65535, 0)) << std::hex << lasterror();
	ASSERT_TRUE(zelo_setbitsoutputlutrange(h, 255, 0)) << std::hex << lasterror();
	ASSERT_TRUE(zelo_precapture(h, 1)) << std::hex << lasterror();
	ASSERT_TRUE(zelo_allocframe(h, 1)) << std::hex << lasterror();
	ASSERT_TRUE(zelo_capture(h)) << std::hex << lasterror();
	uint32_t event = ZELOWAIT_CAPEVENT_FRAMEREADY;
	ASSERT_TRUE(zelo_wait(h, &event, 5000, nullptr)) << std::hex << lasterror();
	EXPECT_TRUE(zelo_idle(h));

	// Row bytes are not asked: the test camera has no FRAME ROWBYTES.
	void *data = nullptr;
	const int32_t rowbytes = kWidth * 2;
	ASSERT_TRUE(zelo_lockdata(h, &data, nullptr, 0)) << std::hex << lasterror();
	ASSERT_NE(nullptr, data);
	// A frame as the simulator wrote it (which one depends on timing; its
	// first byte names it).
	int frame = 0;
	while (frame < 256 && grabsim_pattern(frame, 0) != ((const uint8_t *)data)[0])
		frame++;
	for (int i = 0; i < kWidth * 2 * kHeight; i++)
		ASSERT_EQ(grabsim_pattern(frame, i), ((const uint8_t *)data)[i]) << i;
	uint16_t samples[kWidth * kHeight];
	for (int y = 0; y < kHeight; y++)
		memcpy(&samples[y * kWidth], (const char *)data + (size_t)y * rowbytes, kWidth * 2);
	EXPECT_TRUE(zelo_unlockdata(h));

	uint8_t *bits = nullptr;
	int32_t bitsrow = 0;
	ASSERT_TRUE(zelo_lockbits(h, &bits, &bitsrow, 0)) << std::hex << lasterror();
	ASSERT_NE(nullptr, bits);
	ASSERT_EQ(kWidth, bitsrow);
	for (int y = 0; y < kHeight; y++)
		for (int x = 0; x < kWidth; x++) {
			// The display LUT spreads 0..65535 over 0..255.
			const unsigned v = samples[y * kWidth + x];
			const unsigned want = v == 65535 ? 255 : 255u * v / 65535;
			EXPECT_EQ(want, bits[y * bitsrow + x]) << x << "," << y;
		}
	EXPECT_TRUE(zelo_unlockbits(h));

	EXPECT_TRUE(zelo_freeframe(h));
	EXPECT_TRUE(zelo_close(h));
	EXPECT_TRUE(zelo_uninit(nullptr, nullptr));
	dlclose(lib);
}
