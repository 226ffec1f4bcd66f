// The old interface's bitmap lock on the device: frames in the output layout
// become bitmap rows through the view base's conversion with the image's row
// bytes; raw frames go to the view's own conversion.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>

#include "callback_fromview.h"
#include "stubview.h"
#include "zeloview.h"

namespace {

int32_t send(zelobase &dev, int id, int param = 0, void *data = nullptr, int bytes = 0, intptr_t extra = 0)
{
	ZELOMSG m = { id, param, data, bytes, extra };
	return dev.dispatch(&m);
}

} // namespace

TEST(DeviceLockBits, OutputFramesUseTheImageRowsRawFramesTheView)
{
	for (int direct : { 0, 1 }) {
		stubview *view = new stubview;
		view->m_apiversion = 3200;
		view->direct = direct;
		/* Two image rows of 8 pixels, 16 bytes apart. */
		view->props[0x00420220] = 2;
		view->props[0x00420230] = 16;
		std::unique_ptr<zeloview> dev(new zeloview(view));
		ASSERT_EQ(1, send(*dev, 0x2413));
		ASSERT_EQ(1, send(*dev, 0x131D, 1));
		ASSERT_EQ(1, send(*dev, 0x1301, 4));

		callback_fromview *cb = view->callback();
		unsigned char *target = (unsigned char *)cb->get_transfertarget_single(0);
		ASSERT_NE(nullptr, target);
		for (int i = 0; i < stubview::FRAMEBYTES; i++)
			target[i] = (unsigned char)(i + 1);
		cb->attach_transfertarget(target, 0);
		view->set_frameindex(0);

		char *bits = nullptr;
		int32_t rowbytes = 0;
		ASSERT_EQ(1, send(*dev, 0x131A, 0, &bits, 8, (intptr_t)&rowbytes)) << direct;
		ASSERT_NE(nullptr, bits);
		ASSERT_EQ(8, rowbytes);
		for (int y = 0; y < 2; y++)
			for (int x = 0; x < 8; x++) {
				/* The stub's own conversion repeats the first byte. */
				const int want = direct ? 1 : y * 16 + x + 1;
				EXPECT_EQ(want, (unsigned char)bits[y * 8 + x]) << direct << " " << x << "," << y;
			}
	}
}
