// The per-view property copies of the TAVO view's two-view cameras.
#include "tavoview.h"

#include "property.h"

using tavotest::camera;

namespace {

// Both rows run against the same simulated camera file and differ only in the firmware text given
// to make, so the difference in counts comes from the version. on_init_multiprop has to run before
// the copies are counted.
TEST(tavomultiprop, two_view_models_get_their_copies)
{
	struct row {
		const char *version;
		int exposure, vpos, vsize, shiftroi, readout, framebytes;
	} rows[] = {
		{ "2.78", 4, 4, 2, 4, 4, 4 },	// AMD 'W', SDV, SRD, WRD
		{ "2.99", 0, 0, 0, 0, 0, 0 },	// neither 'W' nor 'D'
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.version);
		camera c("K30910-22C");
		std::unique_ptr<viewtavo> view = c.make("K30910-22C", r.version);
		ASSERT_TRUE(view);
		view->on_init_multiprop();
		EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_EXPOSURETIME), r.exposure);
		EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_SUBARRAYVPOS), r.vpos);
		EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_SUBARRAYVSIZE), r.vsize);
		EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_SHIFTROIVDIRECTION), r.shiftroi);
		EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_READOUTDIRECTION), r.readout);
		EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_IMAGEFRAMEBYTES), r.framebytes);
		EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_CONTRASTGAIN), 0);
		// get_viewcopy's result is dereferenced at once, so the row that expects no copies must
		// not get here.
		if (r.exposure > 0) {
			// Copy 1 holds both views; the sizes' copy 1 has the view attribute.
			EXPECT_EQ(view->get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 1)->get_multiprop_viewinfo(), 2);
			EXPECT_EQ(view->get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 1)->get_attribute() & ZPROP_ATTR_HASVIEW, 0u);
			EXPECT_NE(view->get_viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 1)->get_attribute() & ZPROP_ATTR_HASVIEW,
				  0u);
		}
	}
}

// Firmware 2.99 alone yields no copies, as the second row of the test above shows, so the four
// copies expected here come from the model code 122. It has to be written after make and before
// on_init_multiprop, which picks the properties to copy.
TEST(tavomultiprop, model_122_copies_exposure_and_contrast_gain)
{
	camera c("K30910-22C");
	std::unique_ptr<viewtavo> view = c.make("K30910-22C", "2.99");
	ASSERT_TRUE(view);
	view->get_tavocmd().cameramodel = 122;
	view->on_init_multiprop();
	EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_EXPOSURETIME), 4);
	EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_CONTRASTGAIN), 4);
	// The vertical position stays single although the exposure is copied: the two are chosen
	// separately.
	EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_SUBARRAYVPOS), 0);
	EXPECT_EQ(view->count_viewcopies(ZELO_IDPROP_BUFFERTOPOFFSETBYTES), 4);
}

} // namespace
