// The USB3 register view over the simulated IIDC2 camera: the view with a
// few test hooks, a VEXOR camera description with replaceable register
// blocks, and the view made (and opened) as the factory and the device do.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "camera_regparam.h"
#include "iidc2camera.h"
#include "properties.h"
#include "property.h"
#include "timestamp.h"
#include "vexor2regmodels.h"
#include "viewvexor2usb.h"
#include "zeloapi4.h"
#include "zelobase.h"

namespace vexor2test {

// The view with the stamp ring the buffer attach would make.
class usbview : public viewvexor2usb
{
public:
	void make_ring(int count)
	{
		alloc_internalstamparray(count);
		m_timestamp->set_base_stamp();
	}
	int ringframestamp(int i) { return m_ring_framestamp[i % m_ring_count]; }
	int ringsecondstamp(int i) { return m_ring_word2[i % m_ring_count]; }
	unsigned stamptype() { return m_timestamp->get_stamptype(); }
	zelo_property *wp(int id) { return work_property(id); }
	zelo_property *copy(int id, int channel) { return channelcopy(work_property(id), channel); }
	void put(int id, double value)
	{
		zelo_property *p = work_property(id);
		ASSERT_NE(nullptr, p) << std::hex << id;
		p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE);
		p->support_range(value < 0 ? value : 0, value > 1000 ? value : 1000);
		p->set_value(value, 0, 1);
	}
};

// A VEXOR USB3 camera: what these views read of it; `replace` holds whole
// register blocks ("register NAME\n...") that take the place of the
// default block of the same name, or are added.
inline std::string vexorcamera(const std::string &firmware = "1.02.00", const std::vector<std::string> &replace = {})
{
	std::vector<std::string> blocks = {
		"register DEVICE FIRMWARE VERSION\ncount 16\ntext " + firmware + "\n",
		"register DEVICE LIMTED VERSION\ncount 16\ntext 1.00.00\n",
		"register MINIMUM ZELO VERSION\ncount 16\nreadonly\ntext 00.00.0000\n",
		"register ORIGINAL MODEL NAME\ncount 64\ntext K71032-01\n",
		"register ACQUISITION COMMAND\nvalues 1 8 9 10 16\nvalue 1\n",
		"register IMAGE BUFFER MODE\nvalues 0 1\n",
		"register IMAGE SIZE\nrectinq 0 4 4 4 4096 1 1 1 1 1024\nrect 0 4096 0 1024\ndefault 0 4096 0 1024\n",
		"register FOOTER INQ ALL\nvalue 0x3\nreadonly\n",
		"register FOOTER RESET ALL\nimplemented 3\n",
		"register EXPOSURE TIME\nscale 1 1000000\nrange 10 10000000\nvalue 10000\ndefault 10000\n",
	};
	for (const std::string &r : replace) {
		const std::string head = r.substr(0, r.find('\n') + 1);
		bool found = false;
		for (std::string &b : blocks) {
			if (b.compare(0, head.size(), head) == 0) {
				b = r;
				found = true;
			}
		}
		if (!found)
			blocks.push_back(r);
	}
	std::string text;
	for (const std::string &b : blocks)
		text += b;
	return text;
}

struct usbcamera {
	explicit usbcamera(const std::string &text = vexorcamera(), const std::string &model = "K71032-01",
			   bool highoffset = false)
		: cam(text, false, "camera.model " + model + "\n")
	{
		view.reset(new usbview);
		CAMERA_REGPARAM settings;
		clear_camera_regparam(settings);
		settings.directio_highoffset = highoffset ? 1 : 0;
		view->set_settings(settings);
		EXPECT_EQ(1, view->initialize(cam.grabber.get(), nullptr));
		VIEWSTRINGINFO info;
		memset(&info, 0, sizeof info);
		made = view->initialize_vexor2("", &settings, info, 0, "");
		cam.sim().clear_log();
	}
	// Opens as the device does; the open's answer.
	int open()
	{
		const int r = view->check_camera_requestversion();
		return r < 0 ? r : view->open(nullptr);
	}
	zelo_property *prop(int id) { return view->wp(id); }
	double value(int id) { return prop(id) != nullptr ? prop(id)->get_value(0) : -1; }
	iidc2test::camera cam;
	std::unique_ptr<usbview> view;
	int made = 0;
};

} // namespace vexor2test
