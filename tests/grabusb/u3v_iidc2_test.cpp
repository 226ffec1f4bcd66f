// The IIDC2 register map over libgrabusb's USB3 Vision grabber, the simulated
// USB3 Vision camera carrying the IIDC2 camera model of a description file,
// against the same map over the simulated grabber libgrabsim serves with the
// same description: the register directory and every descriptor come out the
// same.
#include <gtest/gtest.h>

#include <sstream>

#include "grabiidc2_test.h"
#include "iidc2camera.h"
#include "myIIDC2.h"
#include "u3v_iidc2space.h"

namespace {

std::string hex(uint64_t v)
{
	char t[32];
	snprintf(t, sizeof t, "%llx", (unsigned long long)v);
	return t;
}

// One line per descriptor: what the map cached of the register.
std::vector<std::string> descriptors(const myIIDC2 &m)
{
	std::vector<std::string> out;
	for (uint32_t id = 0; id < IIDC2ID_COUNT; id++) {
		const iidc2reg *r = m.get_descriptor(id);
		if (!r)
			continue;
		std::ostringstream s;
		s << id << " " << r->name << " @" << hex(r->address) << " inq " << hex(r->inquiry) << " flags " << r->flags;
		switch (r->kind) {
		case IIDC2KIND_ENUM: {
			const iidc2reg_enum *e = static_cast<const iidc2reg_enum *>(r);
			for (uint32_t w : e->support)
				s << " " << hex(w);
			s << " def " << e->defaultvalue;
			break;
		}
		case IIDC2KIND_INT32: {
			const iidc2reg_int32 *n = static_cast<const iidc2reg_int32 *>(r);
			s << " " << n->numerator << "/" << n->denominator << " [" << n->minimum << "," << n->maximum << "] def "
			  << n->defaultvalue;
			break;
		}
		case IIDC2KIND_BB32: {
			const iidc2reg_bb32 *b = static_cast<const iidc2reg_bb32 *>(r);
			s << " bits " << hex(b->implemented) << " def " << hex(b->defaultbits);
			break;
		}
		case IIDC2KIND_RECT32: {
			const iidc2reg_rect32 *q = static_cast<const iidc2reg_rect32 *>(r);
			for (uint32_t v : q->inq.value)
				s << " " << v;
			break;
		}
		case IIDC2KIND_API8:
		case IIDC2KIND_API32: {
			const iidc2reg_api8 *a = static_cast<const iidc2reg_api8 *>(r);
			s << " count " << a->count << " data @" << hex(a->dataaddress);
			break;
		}
		case IIDC2KIND_AINT32: {
			const iidc2reg_aint32 *a = static_cast<const iidc2reg_aint32 *>(r);
			s << " [" << a->minimum << "," << a->maximum << "] dims " << a->dimensions << " " << a->counts[0] << "x"
			  << a->counts[1] << " @" << hex(a->elementaddress);
			break;
		}
		case IIDC2KIND_ARECT32: {
			const iidc2reg_arect32 *a = static_cast<const iidc2reg_arect32 *>(r);
			s << " count " << a->count << " @" << hex(a->elementaddress);
			break;
		}
		default:
			break;
		}
		out.push_back(s.str());
	}
	return out;
}

TEST(U3vIidc2, SameDescriptorsAsOverTheSimulatedGrabber)
{
	usbsim::instance();
	const std::string file = iidc2test::camera_file("k30910-52u.cam");

	// The USB3 Vision camera on the fixture with the description behind
	// its IIDC2 base, through grabiidc2 and libusb 0.1.
	std::unique_ptr<u3v_iidc2space> space(new u3v_iidc2space);
	std::string error;
	ASSERT_TRUE(space->load(file, &error)) << error;
	const u3vcam_config config = space->config();
	iidc2sim &model = space->camera();
	u3vcam cam(usbtest::vision("D2U1", "K30910-52U-50"), config);
	cam.set_registerspace(std::move(space));
	cam.plug();
	bool found = false;
	const tagLIBUSBINFO rec = usbtest::take("D2U1", found);
	ASSERT_TRUE(found);
	grabiidc2 g;
	ASSERT_EQ(1, g.setup(rec));
	ASSERT_EQ(1, g.initialize(""));
	EXPECT_EQ(config.iidc2base, g.get_iidc2base());
	std::vector<std::string> overusb;
	{
		myIIDC2 m(&g, 0);
		overusb = descriptors(m);
		char text[64] = {};
		EXPECT_TRUE(m.get_dev_string(reinterpret_cast<unsigned int *>(text), sizeof text, IIDC2ID_DEVICE_MODEL_NAME));
		EXPECT_STREQ("K30910-52U-50", text);
	}
	EXPECT_GT(model.get_log().size(), 100u) << "the map read the camera over USB";

	// The simulated grabber with the same description, in process (the
	// grabber class libgrabsim serves).
	iidc2test::camera sim("k30910-52u.cam", true);
	myIIDC2 m(sim.grabber.get(), 0);
	const std::vector<std::string> oversim = descriptors(m);

	EXPECT_GT(oversim.size(), 30u);
	EXPECT_EQ(oversim, overusb);
	g.uninitialize();
}

} // namespace
