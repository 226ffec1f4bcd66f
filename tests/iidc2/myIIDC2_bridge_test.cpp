// The register map over libgrabsim.so through the grabber bridge, as the
// camera module drives it, and over the same simulated grabber in process:
// construction, bring-up and a run of accessors give the same descriptors,
// answers and transfer log.
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "grabbridge.h"
#include "iidc2camera.h"

namespace {

using iidc2test::camera;

// Hexadecimal digits without a prefix. The cast matches the format, as uint64_t need not be
// unsigned long long.
std::string hex(uint64_t v)
{
	char t[32];
	snprintf(t, sizeof(t), "%llx", (unsigned long long)v);
	return t;
}

// Every descriptor field, one line per register.
std::vector<std::string> descriptors(myIIDC2 &m)
{
	std::vector<std::string> out;
	// Ids without a descriptor are left out. Each line starts with its id, so a register that only
	// one of the two maps has shows up as a difference.
	for (uint32_t id = 0; id < IIDC2ID_COUNT; id++) {
		const iidc2reg *r = m.get_descriptor(id);
		if (!r)
			continue;
		std::ostringstream s;
		s << id << " " << r->name << " @" << hex(r->address) << " inq " << hex(r->inquiry) << " flags " << r->flags;
		// The kind tells which derived structure the descriptor really is. Each cast must stay
		// under its own kind, or fields would be read that the object does not have.
		switch (r->kind) {
		case IIDC2KIND_ENUM: {
			const iidc2reg_enum *e = static_cast<const iidc2reg_enum *>(r);
			s << " set " << hex(e->support[0]) << "." << hex(e->support[1]) << "." << hex(e->support[2]) << "." << hex(e->support[3])
			  << " def " << e->defaultvalue;
			break;
		}
		case IIDC2KIND_INT32: {
			const iidc2reg_int32 *n = static_cast<const iidc2reg_int32 *>(r);
			s << " " << n->numerator << "/" << n->denominator << " [" << n->minimum << "," << n->maximum << "] scale " << n->scale
			  << " frac " << n->fraction << " def " << n->defaultvalue;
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
			s << " def " << q->defaultrect.offsetx << "," << q->defaultrect.width << "," << q->defaultrect.offsety << ","
			  << q->defaultrect.height;
			break;
		}
		case IIDC2KIND_API8:
		case IIDC2KIND_API32: {
			// Both kinds are read through iidc2reg_api8, so they must agree on where count and
			// dataaddress lie.
			const iidc2reg_api8 *a = static_cast<const iidc2reg_api8 *>(r);
			s << " count " << a->count << " data @" << hex(a->dataaddress);
			break;
		}
		case IIDC2KIND_AINT32: {
			const iidc2reg_aint32 *a = static_cast<const iidc2reg_aint32 *>(r);
			s << " " << a->numerator << "/" << a->denominator << " [" << a->minimum << "," << a->maximum << "] dims "
			  << a->dimensions << " " << a->counts[0] << "x" << a->counts[1] << " @" << hex(a->elementaddress);
			// Takes the first eight defaults whatever the counts say.
			for (uint32_t i = 0; i < 8; i++)
				s << " " << a->defaultvalue[i];
			break;
		}
		case IIDC2KIND_ARECT32: {
			const iidc2reg_arect32 *a = static_cast<const iidc2reg_arect32 *>(r);
			for (uint32_t v : a->inq.value)
				s << " " << v;
			s << " count " << a->count << " @" << hex(a->elementaddress);
			break;
		}
		// Other kinds are compared by the common fields alone.
		default:
			break;
		}
		out.push_back(s.str());
	}
	return out;
}

// Construction, bring-up and a run of accessors over every family; the
// answers, one line each.
std::vector<std::string> scenario(grabbase3 *grabber, std::vector<std::string> &descs)
{
	std::vector<std::string> answers;
	// Each call runs before its answer is noted: the value is read after.
	auto note = [&](const char *what, bool ok, double value = 0) {
		// A line is the name, 1 or 0 for success, and the value, such as "getgain 1 12.5". Calls
		// without a value end in 0. The stream's default precision keeps six significant digits.
		std::ostringstream s;
		s << what << " " << ok << " " << value;
		answers.push_back(s.str());
	};
	// Building the map already reads the camera, so those transfers open the log of either run.
	myIIDC2 m(grabber, 0);
	double v = 0, a, b, c, d;
	unsigned int u = 0, w = 0;
	{
		const bool ok = m.getgain(v);
		note("getgain", ok, v);
	}
	note("setgain", m.setgain(12.5));
	{
		const bool ok = m.getsupportgain(a, b, c, d);
		note("getsupportgain", ok, b);
	}
	note("setimagesize", m.setimagesize(8, 1024, 16, 512));
	note("settriggerparam", m.settriggerparam(17));
	{
		const bool ok = m.gettriggerparam(u);
		note("gettriggerparam", ok, u);
	}
	note("setoutputtriggerkind", m.setoutputtriggerkind(3, 1));
	{
		const bool ok = m.getsupportoutputtriggerkind(u, 0);
		note("getsupportoutputtriggerkind", ok, u);
	}
	note("setoutputtriggerdelay", m.setoutputtriggerdelay(0.001, 1));
	{
		const bool ok = m.getoutputtriggerdelay(v, 1);
		note("getoutputtriggerdelay", ok, v);
	}
	char text[64] = {};
	note("get_dev_string", m.get_dev_string(reinterpret_cast<unsigned int *>(text), sizeof(text), IIDC2ID_DEVICE_MODEL_NAME));
	// The text becomes an answer line of its own, the twelfth. The test looks it up by index 11,
	// so a call added or removed before this point must change that index too.
	answers.push_back(text);
	// The initializer fills the rest of the array with zeros, so all 16 bytes handed over are
	// defined.
	char version[16] = "1.22";
	note("set_dev_string", m.set_dev_string(reinterpret_cast<unsigned int *>(version), 16, IIDC2ID_DEVICE_LIMTED_VERSION));
	{
		const bool ok = m.getsupportimageformat(u);
		note("getsupportimageformat", ok, u);
	}
	{
		const bool ok = m.getsupportpixelformat(u);
		note("getsupportpixelformat", ok, u);
	}
	note("setbinning", m.setbinning(2, 2));
	{
		const bool ok = m.getsupportbinning(u, w);
		// Packs both results into the one value a line can hold: 2 and 2 would give 34.
		note("getsupportbinning", ok, u * 16 + w);
	}
	note("setbgscontrol", m.setbgscontrol(2, 1, 3000));
	note("resetuserareadata", m.resetuserareadata(0));
	{
		const bool ok = m.getsupportfooterinq(u);
		note("getsupportfooterinq", ok, u);
	}
	_RECTANGLE_VALUE rects[2] = { { 0, 1024, 0, 1024 }, { 1024, 1024, 1024, 1024 } };
	note("setarrayofimagesize", m.setarrayofimagesize(rects, 2));
	{
		const bool ok = m.getarrayofgain(v, 5);
		note("getarrayofgain", ok, v);
	}
	{
		unsigned int lo = 0, hi = 0, step = 0, def = 0;
		const bool ok = m.getsupportreadoutspeed(lo, hi, step, def);
		// Gives each result a decimal place of its own, so 1, 4, 1 and 2 would read 1412. The
		// places stay apart only while the last three are below 10.
		note("getsupportreadoutspeed", ok, lo * 1000 + hi * 100 + step * 10 + def);
	}
	{
		const bool ok = m.getcoolerstatus(u);
		note("getcoolerstatus", ok, u);
	}
	{
		const bool ok = m.gettemperaturereading(v);
		note("gettemperaturereading", ok, v);
	}
	note("setfiretrigger", m.setfiretrigger(1000, 0));
	note("acquisitioncommand", m.acquisitioncommand(8, 0));
	note("is_enable_acquisition", m.is_enable_acquisition());
	{
		// Asked between the two acquisition commands, so that what the map answers in that state
		// is compared as well.
		const bool ok = m.getsupportexpousretime(a, b, c, d);
		note("getexposuretime during acquisition", ok, a);
	}
	note("acquisitioncommand", m.acquisitioncommand(2, 0));
	note("_setcontroldefault", m._setcontroldefault());
	// Puts the error code left by the whole run into the comparison.
	note("lasterror", true, m.get_iidc2lasterror());
	// Taken after all the calls, so the descriptors are compared as the run left them, not just as
	// construction built them.
	descs = descriptors(m);
	return answers;
}

// Runs the same scenario twice, first over the loaded library and then over a grabber object in
// this process, and compares answers, descriptors and logs. Both sides use the same camera file,
// so a difference points to the path between map and grabber.
TEST(Iidc2Bridge, SameMapThroughTheModuleAndInProcess)
{
	// Through libgrabsim.so's grabproc.
	zelotest::ApiTree tree("iidc2bridge");
	const std::string lib = tree.addLibrary(GRABSIM_LIBRARY);
	// The settings name the log without a directory; it is looked for beside grabsim.conf.
	const std::string logfile = tree.etc() + "modules/translog.txt";
	const std::string section = tree.writeEtc("modules/grabsim.conf", "camera.type 18\ncamera.model K30910-52U-50\niidc2.camera " +
									    iidc2test::camera_file("k30910-52u.cam") + "\niidc2.translog translog.txt\n");
	// RTLD_NOW makes an unresolved symbol fail here rather than in the middle of the run, and
	// RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
	void *dll = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(dll, nullptr) << dlerror();
	GRABPROC entry = reinterpret_cast<GRABPROC>(dlsym(dll, "grabproc"));
	ASSERT_NE(entry, nullptr);
	_grabmsg_init init;
	// Clears the fields that are not set below, so the module does not see stray stack contents.
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	init.id = GRABMSG_INITIALIZE;
	init.regpath = section.c_str();
	ASSERT_EQ(entry(nullptr, reinterpret_cast<_grabmsg *>(&init)), 1);
	// Asks the module for its grabber handle, which the bridge needs besides the entry point.
	_grabmsg_hgrab h = { sizeof(h), GRABMSG_HGRAB, 0, 0, nullptr, 0 };
	ASSERT_GE(entry(nullptr, reinterpret_cast<_grabmsg *>(&h)), 0);
	std::vector<std::string> bridgedescs, bridgeanswers, bridgelog;
	{
		// The bridge works through `entry`, so its scope ends before the module is uninitialized
		// and unloaded.
		grabbridge bridge(entry, 0, h.handle);
		EXPECT_EQ(bridge.get_cameratype(), 18);
		char model[128] = {};
		EXPECT_GT(bridge.getstring(0x04000104, model, sizeof(model)), 0);
		EXPECT_STREQ(model, "K30910-52U-50");
		bridgeanswers = scenario(&bridge, bridgedescs);
	}
	// This message is the bare header, size and id, hence the 8 bytes.
	_grabmsg m = { 8, GRABMSG_UNINITIALIZE };
	entry(nullptr, &m);
	dlclose(dll);
	// The log file is read only after the module has shut down and been unloaded, when nothing
	// more is written to it.
	std::ifstream in(logfile);
	for (std::string line; std::getline(in, line);)
		bridgelog.push_back(line);

	// In process, the same grabber class over the same description.
	camera c("k30910-52u.cam", true);
	std::vector<std::string> descs;
	const std::vector<std::string> answers = scenario(c.grabber.get(), descs);

	EXPECT_EQ(bridgeanswers, answers);
	EXPECT_EQ(bridgedescs, descs);
	// The strictest of the three checks: the same transfers in the same order, with equal sizes,
	// values, flags and answers.
	EXPECT_EQ(bridgelog, c.log());
	// The run did real work: transfers of every kind, texts included.
	EXPECT_GT(bridgelog.size(), 500u);
	// Index 11 is the text that get_dev_string fetched. Two runs that failed alike would still be
	// equal, so this checks one answer against a known value.
	EXPECT_EQ(answers.at(11), "K30910-52U-50");
	int texts = 0;
	// Counts the transfers that carry the flags used for texts; each matching line adds one.
	for (const std::string &line : bridgelog)
		texts += line.find(" f91000000") != std::string::npos;
	EXPECT_GE(texts, 3);
}

} // namespace
