// The ranges, steps and defaults the IIDC2 views give their properties are
// marked as given: a property whose attribute is set after its range would
// lose the range bits and show limits that no application may trust. Each
// view is opened over a simulated camera with the registers of the
// properties concerned, and every readable property is checked.
#include "iidc2view.h"

#include <stdio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coaxcamera.h"
#include "viewiidc2selva.h"

namespace {

using iidc2viewtest::description;
using iidc2viewtest::viewcamera;

// Conversion factors of both kinds (the second makes the offset range
// symmetric).
const char conversion[] = "register CONVERTION COEFF\nscale 1 100\nrange 0 25599\nvalue 125\n"
			  "register CONVERTION OFFSET\nrange 0 65535\nvalue 7\n";
const char conversion2[] = "register CONVERTION COEFF2\nscale 1 100\nrange 0 25599\nvalue 50\n"
			   "register CONVERTION OFFSET2\nrange 0 65535\nvalue 100\n"
			   "register CONVERTION BASE ELECTRON\nrange 0 65535\nvalue 10\n";

// An opened view and what keeps it alive.
struct opened {
	std::shared_ptr<void> keep;
	viewbase *view = nullptr;
	int result = 0;
};

template <class VIEW>
opened open_view(const std::string &text, const char *model, std::function<void(VIEW &)> before = nullptr)
{
	auto c = std::make_shared<viewcamera<VIEW>>(text, false, std::string("camera.model ") + model + "\n");
	VIEW &v = c->make();
	if (before)
		before(v);
	opened o;
	o.result = c->open();
	o.view = &v;
	o.keep = c;
	return o;
}

opened open_coax()
{
	auto c = std::make_shared<coaxtest::coaxtrigger>(std::string(conversion));
	opened o;
	o.result = c->open();
	o.view = c->view.get();
	o.keep = c;
	return o;
}

struct limits {
	int id;
	double min, max, step;
};

struct rangecase {
	const char *what;
	std::function<opened()> open;
	std::vector<limits> shown; // properties that must show these limits
};

TEST(Iidc2Ranges, EveryGivenRangeStepAndDefaultIsMarked)
{
	const limits colortype = { ZELO_IDPROP_COLORTYPE, 1, 1, 0 };
	const rangecase cases[] = {
		{ "generic view",
		  [] { return open_view<viewiidc2>(description("k17816-20cu.cam") + conversion, "K17816-20CU"); },
		  { { ZELO_IDPROP_CONVERSIONFACTORCOEFF, 0, 255.99, 0.01 },
		    { ZELO_IDPROP_CONVERSIONFACTOROFFSET, 0, 65535, 1 },
		    colortype } },
		{ "USB3 view, both conversion sets",
		  [] {
			  return open_view<viewiidc2usb>(description("k68257-22up.cam") + conversion + conversion2,
							 "K68257-22UP");
		  },
		  { { ZELO_IDPROP_CONVERSIONFACTORCOEFF, 0, 255.99, 0.01 },
		    { ZELO_IDPROP_CONVERSIONFACTOROFFSET, -65535, 65535, 1 },
		    colortype } },
		{ "confocal unit",
		  [] {
			  return open_view<viewiidc2selva>(
				  description("k90584-confocal.cam") +
					  "register PROCESSING METHOD ALL\nimplemented 0x2\nvalue 0\n"
					  "register AVERAGOMG NUMBER\nrange 2 64\nvalue 4\ndefault 8\n",
				  "K90584-01", [](viewiidc2selva &v) {
					  v.m_apiversion = 4000;
					  v.set_propertyapilevel(400);
				  });
		  },
		  { { ZELO_IDPROP_FRAMEAVERAGINGMODE, 1, 2, 0 }, { ZELO_IDPROP_FRAMEAVERAGINGFRAMES, 2, 64, 1 } } },
		{ "CoaXPress view",
		  open_coax,
		  { { ZELO_IDPROP_OUTPUTINTENSITY, 1, 2, 0 },
		    { ZELO_IDPROP_CONVERSIONFACTORCOEFF, 0, 255.99, 0.01 },
		    colortype } },
	};
	for (const rangecase &c : cases) {
		opened o = c.open();
		ASSERT_EQ(1, o.result) << c.what;
		o.view->update_properties();
		for (const limits &l : c.shown) {
			zelo_property *p = iidc2viewtest::workprop(*o.view, l.id);
			ASSERT_TRUE(iidc2viewtest::readable_attr(p)) << c.what << std::hex << " 0x" << l.id;
			EXPECT_TRUE(p->get_attribute() & ZPROP_ATTR_HASRANGE) << c.what << std::hex << " 0x" << l.id;
			EXPECT_DOUBLE_EQ(l.min, p->get_valuemin()) << c.what << std::hex << " 0x" << l.id;
			EXPECT_DOUBLE_EQ(l.max, p->get_valuemax()) << c.what << std::hex << " 0x" << l.id;
			EXPECT_DOUBLE_EQ(l.step, p->get_valuestep()) << c.what << std::hex << " 0x" << l.id;
		}
		// No readable property shows limits, a step or a default
		// without its mark.
		for (const PROPERTYDEF *row = properties; row->name != nullptr; row++) {
			const zelo_property *p = o.view->get_workprop(row->slot);
			if (!iidc2viewtest::readable_attr(p))
				continue;
			const uint32_t a = p->get_attribute();
			if (!(a & ZPROP_ATTR_HASRANGE)) {
				EXPECT_TRUE(p->get_valuemin() == 0 && p->get_valuemax() == 0) << c.what << " " << row->name;
			}
			if (!(a & ZPROP_ATTR_HASSTEP)) {
				EXPECT_EQ(0, p->get_valuestep()) << c.what << " " << row->name;
			}
			if (!(a & ZPROP_ATTR_HASDEFAULT)) {
				EXPECT_EQ(0, p->get_valuedefault()) << c.what << " " << row->name;
			}
		}
	}
}

} // namespace
