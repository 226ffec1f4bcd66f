// The simulated installation as an application meets it: a copy of
// build/stage-sim (the fake TAVO camera, a K17816-20CU on USB3 and a
// K30910-22C on a serial line) loaded through the public header. Every
// property a camera lists as writable takes a table of hostile and edge
// values and is read back; each camera still captures afterwards. A query
// answers what a write of the value does. A sub-array window written
// through the properties is the frame the capture delivers.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>
#include <math.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sentevents.h"
#include "stagetree.h"
#include "zeloapi4.h"

/* GCC names the sanitizers by macros, clang by __has_feature. */
#if defined(__SANITIZE_ADDRESS__)
#define STAGE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STAGE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define STAGE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STAGE_TSAN 1
#endif
#endif
#if defined(STAGE_ASAN) || defined(STAGE_TSAN)
// The sanitizer runtime's count of the bytes in live heap blocks.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace fs = std::filesystem;

namespace {

using zelotest::stage;

#define API(name) auto name = s->fn<decltype(&::name)>(#name)

class StagedInstallation : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		s = new stage();
		// Each grabber notes the period its capture keeps to
		// (capture<n>.log beside the settings).
		std::ofstream conf(s->root() + "/api/etc/modules/grabsim.conf", std::ios::app);
		for (int n = 0; n < 3; n++)
			conf << "grabber" << n << ".capture.log capture" << n << ".log\n";
	}
	static void TearDownTestSuite()
	{
		delete s;
		s = nullptr;
	}
	void SetUp() override
	{
		ASSERT_NE(nullptr, s->front) << s->failure;
		API(zeloapi_init);
		ZELOAPI_INIT init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		ASSERT_EQ(1, zeloapi_init(&init));
		initialised = true;
		ASSERT_EQ(3, init.iDeviceCount);
	}
	void TearDown() override
	{
		API(zelodev_close);
		API(zeloapi_uninit);
		if (h != nullptr) {
			EXPECT_EQ(1, zelodev_close(h));
		}
		if (initialised) {
			EXPECT_EQ(1, zeloapi_uninit());
		}
	}

	// Opens camera `index` for the test (closed by TearDown).
	HZELO open(int index)
	{
		API(zelodev_open);
		ZELODEV_OPEN param;
		memset(&param, 0, sizeof(param));
		param.size = sizeof(param);
		param.index = index;
		EXPECT_EQ(1, zelodev_open(&param)) << "camera " << index;
		h = param.hzelo;
		return h;
	}

	// The ids the open camera lists, in their order.
	std::vector<int32_t> ids()
	{
		API(zeloprop_getnextid);
		std::vector<int32_t> listed;
		int32_t id = 0;
		for (int steps = 0; steps < 4000 && zeloprop_getnextid(h, &id, 0) == 1; steps++)
			listed.push_back(id);
		return listed;
	}
	// Runs `trial` on every listed property of the open camera that is
	// writable and reads, with its attributes and its own value, under a
	// trace of its name; answers how many there were.
	int each_writable(const std::function<void(int32_t, const ZELOPROP_ATTR &, double)> &trial)
	{
		int count = 0;
		for (int32_t prop : ids()) {
			ZELOPROP_ATTR attr;
			if (!attributes(prop, attr) || !(attr.attribute & ZELOPROP_ATTR_WRITABLE))
				continue;
			int readable = 0;
			const double own = value(prop, &readable);
			if (readable != 1)
				continue;
			SCOPED_TRACE(name(prop));
			count++;
			trial(prop, attr, own);
		}
		return count;
	}
	// The property's attributes into `attr`; false when the camera gives none.
	bool attributes(int32_t id, ZELOPROP_ATTR &attr)
	{
		API(zeloprop_getattr);
		memset(&attr, 0, sizeof(attr));
		attr.size = sizeof(attr);
		attr.iProp = id;
		return zeloprop_getattr(h, &attr) > 0;
	}

	double value(int32_t id, int *answer = nullptr)
	{
		API(zeloprop_getvalue);
		double v = NAN;
		const int r = zeloprop_getvalue(h, id, &v);
		if (answer != nullptr)
			*answer = r;
		return v;
	}
	int set(int32_t id, double v)
	{
		API(zeloprop_setvalue);
		return zeloprop_setvalue(h, id, v);
	}
	std::string name(int32_t id)
	{
		API(zeloprop_getname);
		char text[64] = "";
		zeloprop_getname(h, id, text, sizeof(text));
		std::ostringstream out;
		out << text << " (0x" << std::hex << id << ")";
		return out.str();
	}
	// The text the property gives a value: empty when it has none for it.
	std::string valuetext(int32_t id, double v)
	{
		API(zeloprop_getvaluetext);
		char text[64] = "";
		ZELOPROP_VALUETEXT param;
		memset(&param, 0, sizeof(param));
		param.size = sizeof(param);
		param.iProp = id;
		param.value = v;
		param.text = text;
		param.textbytes = sizeof(text);
		return zeloprop_getvaluetext(h, &param) == 1 ? std::string(text) : std::string();
	}

	// A snap of `frames` frames: empty when it went well, else what failed.
	// The frames' size lands in width and height.
	std::string snap(int frames, int &width, int &height)
	{
		API(zelobuf_alloc);
		API(zelobuf_release);
		API(zelobuf_lockframe);
		API(zelocap_start);
		API(zelocap_stop);
		API(zelowait_open);
		API(zelowait_start);
		API(zelowait_close);
		std::ostringstream failed;
		int r = zelobuf_alloc(h, frames);
		if (r != 1) {
			failed << "zelobuf_alloc answers 0x" << std::hex << r;
			return failed.str();
		}
		ZELOWAIT_OPEN wo;
		memset(&wo, 0, sizeof(wo));
		wo.size = sizeof(wo);
		wo.hzelo = h;
		r = zelowait_open(&wo);
		if (r == 1)
			r = zelocap_start(h, ZELOCAP_START_SNAP);
		if (r != 1)
			failed << "the capture start answers 0x" << std::hex << r;
		int happened = 0;
		for (int i = 0; r == 1 && i < 4 * frames && !(happened & ZELOWAIT_CAPEVENT_CYCLEEND); i++) {
			ZELOWAIT_START w;
			memset(&w, 0, sizeof(w));
			w.size = sizeof(w);
			w.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND;
			// Only ends a wait for frames that never come.
			w.timeout = 60000;
			r = zelowait_start(wo.hwait, &w);
			if (r != 1)
				failed << "a frame wait answers 0x" << std::hex << r;
			happened = w.eventhappened;
		}
		if (r == 1 && !(happened & ZELOWAIT_CAPEVENT_CYCLEEND))
			failed << "the snap did not end";
		zelocap_stop(h);
		for (int i = 0; r == 1 && i < frames; i++) {
			ZELOBUF_FRAME f;
			memset(&f, 0, sizeof(f));
			f.size = sizeof(f);
			f.iFrame = i;
			r = zelobuf_lockframe(h, &f);
			if (r != 1) {
				failed << "frame " << i << " does not lock: 0x" << std::hex << r;
				break;
			}
			if (i > 0 && (f.width != width || f.height != height))
				failed << "frame " << i << " is " << f.width << " x " << f.height;
			width = f.width;
			height = f.height;
		}
		if (wo.hwait != nullptr)
			zelowait_close(wo.hwait);
		zelobuf_release(h, 0);
		return failed.str();
	}

	static stage *s;
	HZELO h = nullptr;
	bool initialised = false;
};

stage *StagedInstallation::s = nullptr;

bool same(double a, double b)
{
	return a == b || (isnan(a) && isnan(b));
}

// The view's own refusals of a value, window or write: the camera has not
// heard of it. (A camera that fails a command halfway may hold part of it,
// and a sensor mode keeps the mode asked then.)
bool refused_unsent(int r)
{
	switch ((uint32_t)r) {
	case 0x80000808:	// Invalid Parameter!
	case 0x80000821:	// Invalid Value!
	case 0x80000822:	// Value is out of range!
	case 0x80000823:	// Property is not writable!
	case 0x8000082B:	// Invalid Subarray!
	case 0x80000F01:	// Unreach error!
	case 0x80000F03:	// Not supported!
		return true;
	default:
		return false;
	}
}

// Every listed writable property of every camera takes each value of the
// table and is read back; the own value puts it back. A value that is not a
// number, or no finite one, is refused with "Invalid Value!" before the
// camera hears of it; a refused write leaves the property as it was; a
// list property holds one of its entries; the camera snaps three frames at
// the end, at the size its image information gives.
TEST_F(StagedInstallation, EveryWritablePropertyTakesTheValueTableAndTheCameraStillCaptures)
{
	API(zeloprop_setgetvalue);
	API(zeloprop_queryvalue);
	API(zelodev_close);
	for (int camera = 0; camera < 3; camera++) {
		SCOPED_TRACE("camera " + std::to_string(camera));
		ASSERT_NE(nullptr, open(camera));
		const std::vector<int32_t> listed = ids();
		ASSERT_FALSE(listed.empty());
		int written = 0;
		for (int32_t prop : listed) {
			ZELOPROP_ATTR attr;
			if (!attributes(prop, attr) || !(attr.attribute & ZELOPROP_ATTR_WRITABLE))
				continue;
			SCOPED_TRACE(name(prop));
			written++;
			int readable = 0;
			const double own = value(prop, &readable);
			const bool list = (attr.attribute & ZELOPROP_ATTR_HASVALUETEXT) != 0;
			const double step = attr.valuestep > 0 ? attr.valuestep : 1;
			const struct {
				const char *what;
				double v;
			} table[] = {
				{ "NaN", NAN },
				{ "+infinity", INFINITY },
				{ "-infinity", -INFINITY },
				{ "+1e300", 1e300 },
				{ "-1e300", -1e300 },
				{ "a step below the minimum", attr.valuemin - step },
				{ "a step above the maximum", attr.valuemax + step },
				{ "the minimum", attr.valuemin },
				{ "the maximum", attr.valuemax },
				{ "between two steps", attr.valuemin + 0.37 * step },
				{ "its own value", own },
			};
			for (const auto &row : table) {
				SCOPED_TRACE(row.what);
				if (readable != 1 && &row == &table[10])
					continue;
				const double before = value(prop);
				const int r = set(prop, row.v);
				int reread = 0;
				const double after = value(prop, &reread);
				if (!isfinite(row.v)) {
					EXPECT_EQ(ZELOERR_INVALIDVALUE, r);
					double v = row.v;
					EXPECT_EQ(ZELOERR_INVALIDVALUE, zeloprop_setgetvalue(h, prop, &v, 0));
					for (int32_t option : { 0, (int32_t)0x80000000, 0x01000000, (int32_t)0xFF000000 }) {
						v = row.v;
						EXPECT_EQ(ZELOERR_INVALIDVALUE, zeloprop_queryvalue(h, prop, &v, option))
							<< std::hex << option;
					}
				}
				if (reread != 1)
					continue;
				EXPECT_TRUE(isfinite(after)) << after;
				if (refused_unsent(r)) {
					EXPECT_TRUE(same(before, after)) << std::hex << r << std::dec << ": " << before
									 << " became " << after;
				}
				if (r >= 0 && list) {
					EXPECT_NE("", valuetext(prop, after)) << after << " is no entry";
				}
				if (&row == &table[10]) {
					EXPECT_EQ(1, r);
				}
			}
			if (readable == 1) {
				EXPECT_TRUE(same(own, value(prop))) << "not put back";
			}
		}
		EXPECT_GT(written, 5);
		int width = 0, height = 0;
		const double imagewidth = value(ZELO_IDPROP_IMAGEWIDTH), imageheight = value(ZELO_IDPROP_IMAGEHEIGHT);
		EXPECT_EQ("", snap(3, width, height));
		EXPECT_EQ(imagewidth, width);
		EXPECT_EQ(imageheight, height);
		EXPECT_EQ(1, zelodev_close(h));
		h = nullptr;
	}
}

// A set-and-get that succeeds hands back what a get reads afterwards,
// whether the camera took the value as asked, took it for a list entry or a
// step, or kept a value of its own: on every listed writable property of
// every camera, with its own value, another supported one, one off the
// step grid or between two list entries, and one on each side of the
// range. Each trial starts from the property's own value and puts it back,
// so one trial leaves no trace on the next.
TEST_F(StagedInstallation, ASetAndGetHandsBackWhatAGetReadsAfterwards)
{
	API(zeloprop_setgetvalue);
	API(zeloprop_queryvalue);
	API(zelodev_close);
	for (int camera = 0; camera < 3; camera++) {
		SCOPED_TRACE("camera " + std::to_string(camera));
		ASSERT_NE(nullptr, open(camera));
		const std::vector<int32_t> listed = ids();
		ASSERT_FALSE(listed.empty());
		int tried = 0;
		for (int32_t prop : listed) {
			ZELOPROP_ATTR attr;
			if (!attributes(prop, attr) || !(attr.attribute & ZELOPROP_ATTR_WRITABLE) ||
			    !(attr.attribute & ZELOPROP_ATTR_READABLE))
				continue;
			int readable = 0;
			const double own = value(prop, &readable);
			if (readable != 1)
				continue;
			SCOPED_TRACE(name(prop));
			tried++;
			const double step = attr.valuestep > 0 ? attr.valuestep : 1;
			// The supported value after the own one (before it at the top)
			// and the point half-way to it: between two list entries, or
			// half a step off the grid.
			double other = own;
			if (zeloprop_queryvalue(h, prop, &other, 0x01000000) != 1) {
				other = own;
				if (zeloprop_queryvalue(h, prop, &other, (int32_t)0xFF000000) != 1)
					other = own + step;
			}
			const struct {
				const char *what;
				double v;
			} table[] = {
				{ "its own value", own },
				{ "another supported value", other },
				{ "between it and another", own + 0.5 * (other - own) },
				{ "off the step grid", own + (own + 0.37 * step <= attr.valuemax ? 0.37 : -0.37) * step },
				{ "a step below the minimum", attr.valuemin - step },
				{ "a step above the maximum", attr.valuemax + step },
			};
			for (const auto &row : table) {
				SCOPED_TRACE(row.what);
				double handed = row.v;
				const int r = zeloprop_setgetvalue(h, prop, &handed, 0);
				int reread = 0;
				const double after = value(prop, &reread);
				if (&row == &table[0]) {
					EXPECT_EQ(1, r);
				}
				if (r >= 0 && reread == 1) {
					EXPECT_TRUE(same(after, handed))
						<< "camera " << camera << ", " << name(prop) << ", " << row.what << ": asked "
						<< row.v << ", answered 0x" << std::hex << r << std::dec << ", handed back "
						<< handed << ", read " << after;
				}
				if (!same(own, value(prop)))
					set(prop, own);
				EXPECT_TRUE(same(own, value(prop))) << "not put back";
			}
		}
		EXPECT_GT(tried, 5);
		EXPECT_EQ(1, zelodev_close(h));
		h = nullptr;
	}
}

// The values a trial of `attr` writes: a mode property's offered values (as
// a walk of next queries finds them) and one past each end; a number's
// bounds, default, middle, half a step and a value off its step grid past
// the minimum, and values beyond either end. `offered` marks the values the
// attributes offer as they are.
struct trialvalue {
	std::string what;
	double v;
	bool offered;
};
std::vector<trialvalue> trial_values(const ZELOPROP_ATTR &attr, double own,
				     const std::function<int(double &, int32_t)> &query)
{
	std::vector<trialvalue> values;
	const bool range = (attr.attribute & (int32_t)0x80000000) != 0;
	const bool stepped = (attr.attribute & 0x40000000) != 0 && attr.valuestep > 0;
	const bool mode = (attr.attribute & 0xF) == 1 || (attr.attribute & ZELOPROP_ATTR_HASVALUETEXT);
	values.push_back({ "its own value", own, true });
	if (!range)
		return values;
	if (mode) {
		double v = attr.valuemin;
		for (int i = 0; i < 64; i++) {
			values.push_back({ "offered " + std::to_string(v), v, true });
			if (query(v, 0x01000000) != 1)
				break;
		}
		values.push_back({ "one past the last", attr.valuemax + 1, false });
		values.push_back({ "one before the first", attr.valuemin - 1, false });
		return values;
	}
	const double step = stepped ? attr.valuestep : 0;
	values.push_back({ "the minimum", attr.valuemin, true });
	values.push_back({ "the maximum", attr.valuemax, true });
	if (attr.attribute & 0x20000000)
		values.push_back({ "the default", attr.valuedefault, true });
	values.push_back({ "the middle", attr.valuemin + 0.5 * (attr.valuemax - attr.valuemin), false });
	if (stepped) {
		values.push_back({ "half a step", attr.valuemin + 0.5 * step, false });
		values.push_back({ "off the grid", attr.valuemin + 0.37 * step, false });
		values.push_back({ "a step below the minimum", attr.valuemin - step, false });
		values.push_back({ "a step above the maximum", attr.valuemax + step, false });
	}
	values.push_back({ "one below the minimum", attr.valuemin - 1, false });
	values.push_back({ "one above the maximum", attr.valuemax + 1, false });
	return values;
}

// A query answers what the write will do, and the attributes say it: on
// every listed writable property of every camera, each value of the table
// is asked (option 0) and then written. The query's answer is the write's
// answer; a value the query takes is the one read afterwards, and it is the
// value asked unless the property's attribute says values are moved
// (0x00800000) and the value is none the attributes offer (a bound, the
// default, a mode value). Each trial starts from the property's own value
// and puts it back.
TEST_F(StagedInstallation, AQueryAnswersWhatTheWriteDoes)
{
	API(zeloprop_queryvalue);
	API(zelodev_close);
	constexpr int32_t MOVED = 0x00800000;
	std::vector<std::string> disagreeing;
	int trials = 0;
	for (int camera = 0; camera < 3; camera++) {
		SCOPED_TRACE("camera " + std::to_string(camera));
		ASSERT_NE(nullptr, open(camera));
		const int tried = each_writable([&](int32_t prop, const ZELOPROP_ATTR &attr, double own) {
			auto query = [&](double &v, int32_t option) { return zeloprop_queryvalue(h, prop, &v, option); };
			for (const trialvalue &row : trial_values(attr, own, query)) {
				double asked = row.v;
				const int rq = zeloprop_queryvalue(h, prop, &asked, 0);
				const int rw = set(prop, row.v);
				int reread = 0;
				const double after = value(prop, &reread);
				trials++;
				std::ostringstream out;
				out.precision(17);
				out << "camera " << camera << ", " << name(prop) << " [0x" << std::hex << attr.attribute
				    << std::dec << " " << attr.valuemin << ".." << attr.valuemax << " step "
				    << attr.valuestep << "], " << row.what << " (" << row.v << "): query 0x" << std::hex
				    << rq << std::dec << " " << asked << ", write 0x" << std::hex << rw << std::dec
				    << ", read " << after;
				const bool moved = rq >= 0 && !same(asked, row.v);
				if (rq != rw || (rq >= 0 && reread == 1 && !same(asked, after)) ||
				    (moved && (row.offered || !(attr.attribute & MOVED))))
					disagreeing.push_back(out.str());
				if (!same(own, value(prop)))
					set(prop, own);
				EXPECT_TRUE(same(own, value(prop))) << "not put back after " << out.str();
			}
		});
		EXPECT_GT(tried, 5);
		EXPECT_EQ(1, zelodev_close(h));
		h = nullptr;
	}
	RecordProperty("disagreeing", std::to_string(disagreeing.size()) + " of " + std::to_string(trials));
	std::ostringstream all;
	for (const std::string &d : disagreeing)
		all << "\n  " << d;
	EXPECT_TRUE(disagreeing.empty()) << disagreeing.size() << " of " << trials << " writes disagree:" << all.str();
}

// A value a property does not offer has one answer: "Invalid Value!" from a
// write and from a set-and-get (option 0) alike, and the property keeps its
// value. On every listed writable property of every camera, each value of
// the trial table the camera refuses as a write, and for a mode property
// every whole number from one below its first value to one past its last
// that it does not offer (BINNING 3, TRIGGER SOURCE 9 ...). The cases the
// guide names are among them on every camera.
TEST_F(StagedInstallation, ARefusedValueHasOneAnswerFromBothWrites)
{
	API(zeloprop_setgetvalue);
	API(zeloprop_queryvalue);
	API(zelodev_close);
	const struct {
		int32_t id;
		double v;
	} named[] = {
		{ ZELO_IDPROP_BINNING, 3 },
		{ ZELO_IDPROP_TRIGGERSOURCE, 9 },
		{ ZELO_IDPROP_SUBARRAYMODE, 0 },
	};
	std::vector<std::string> disagreeing;
	for (int camera = 0; camera < 3; camera++) {
		SCOPED_TRACE("camera " + std::to_string(camera));
		ASSERT_NE(nullptr, open(camera));
		int refused = 0;
		std::vector<bool> namedrefused(sizeof(named) / sizeof(named[0]), false);
		each_writable([&](int32_t prop, const ZELOPROP_ATTR &attr, double own) {
			auto query = [&](double &v, int32_t option) { return zeloprop_queryvalue(h, prop, &v, option); };
			std::vector<double> values;
			for (const trialvalue &row : trial_values(attr, own, query)) {
				if (!row.offered)
					values.push_back(row.v);
			}
			if ((attr.attribute & 0xF) == 1 && (attr.attribute & (int32_t)0x80000000) &&
			    attr.valuemax - attr.valuemin < 64) {
				for (double v = attr.valuemin - 1; v <= attr.valuemax + 1; v++)
					values.push_back(v);
			}
			for (const auto &n : named) {
				if (n.id == prop)
					values.push_back(n.v);
			}
			for (double v : values) {
				const int rw = set(prop, v);
				if (rw != ZELOERR_INVALIDVALUE) {
					if (!same(own, value(prop)))
						set(prop, own);
					continue;
				}
				refused++;
				for (size_t i = 0; i < namedrefused.size(); i++) {
					if (named[i].id == prop && named[i].v == v)
						namedrefused[i] = true;
				}
				double handed = v;
				const int rs = zeloprop_setgetvalue(h, prop, &handed, 0);
				const double after = value(prop);
				if (rs != rw || !same(after, own)) {
					std::ostringstream out;
					out << "camera " << camera << ", " << name(prop) << " " << v << ": write 0x" << std::hex
					    << rw << ", set-and-get 0x" << rs << std::dec << ", then read " << after
					    << " (was " << own << ")";
					disagreeing.push_back(out.str());
				}
				if (!same(own, value(prop)))
					set(prop, own);
			}
		});
		EXPECT_GT(refused, 10);
		for (size_t i = 0; i < namedrefused.size(); i++) {
			EXPECT_TRUE(namedrefused[i]) << name(named[i].id) << " " << named[i].v << " is not refused";
		}
		EXPECT_EQ(1, zelodev_close(h));
		h = nullptr;
	}
	std::ostringstream all;
	for (const std::string &d : disagreeing)
		all << "\n  " << d;
	EXPECT_TRUE(disagreeing.empty()) << disagreeing.size() << " refused values answer otherwise:" << all.str();
}

} // namespace

namespace {

// A nearest query for a value beyond either end of a stepped range answers
// that end, on every listed property of every camera that offers one: the
// end is the only supported value on that side (also where the camera's own
// grid, as the K30910-22C's exposure time, passes the maximum).
TEST_F(StagedInstallation, ANearestQueryBeyondARangeAnswersItsEnd)
{
	API(zeloprop_queryvalue);
	API(zelodev_close);
	for (int camera = 0; camera < 3; camera++) {
		SCOPED_TRACE("camera " + std::to_string(camera));
		ASSERT_NE(nullptr, open(camera));
		int tried = 0;
		for (int32_t prop : ids()) {
			ZELOPROP_ATTR attr;
			// Integer and real properties with a minimum, maximum and step.
			if (!attributes(prop, attr) || (attr.attribute & 0xF) == 1 ||
			    (attr.attribute & (int32_t)0xC0000000) != (int32_t)0xC0000000 || !(attr.valuestep > 0))
				continue;
			SCOPED_TRACE(name(prop));
			tried++;
			const struct {
				double asked, end;
			} ends[] = { { attr.valuemax + 1.5 * attr.valuestep, attr.valuemax },
				     { attr.valuemin - 1.5 * attr.valuestep, attr.valuemin } };
			for (const auto &e : ends) {
				double v = e.asked;
				EXPECT_EQ(1, zeloprop_queryvalue(h, prop, &v, (int32_t)0x80000000)) << e.asked;
				EXPECT_DOUBLE_EQ(e.end, v) << e.asked;
			}
		}
		EXPECT_GT(tried, 0);
		EXPECT_EQ(1, zelodev_close(h));
		h = nullptr;
	}
}

// The window written through the properties is the image the view reports
// and the frame the capture delivers. The K30910-22C (camera 2) cuts its
// window in two around the sensor's centre line, whichever side the window
// lies on; a window of the full height is the grabber's horizontal cut
// alone. The fake camera (camera 0) has no window commands: its grabber
// cuts the window, where the sub-array could not go on (the camera was
// sent the superpixel it has not) and a window written while it was off was
// lost.
TEST_F(StagedInstallation, AWindowWrittenThroughThePropertiesIsTheDeliveredFrame)
{
	struct row {
		const char *name;
		int hpos, hsize, vpos, vsize;
		bool modefirst;	// SUBARRAY MODE ON before the window, else after
	} rows[] = {
		{ "below the centre line", 128, 512, 1100, 200, true },
		{ "above the centre line", 128, 512, 100, 200, false },
		{ "across the centre line", 256, 1024, 900, 400, false },
		{ "horizontal only", 128, 512, 0, 2048, true },
	};
	API(zelodev_close);
	for (int camera : { 2, 0 }) {
		SCOPED_TRACE("camera " + std::to_string(camera));
		ASSERT_NE(nullptr, open(camera));
		for (const row &r : rows) {
			SCOPED_TRACE(r.name);
			ASSERT_EQ(1, set(ZELO_IDPROP_SUBARRAYMODE, 1));
			if (r.modefirst) {
				ASSERT_EQ(1, set(ZELO_IDPROP_SUBARRAYMODE, 2));
			}
			// The sizes first: the window stays within the sensor at each write.
			for (int32_t id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYVPOS })
				ASSERT_EQ(1, set(id, 0));
			ASSERT_EQ(1, set(ZELO_IDPROP_SUBARRAYHSIZE, r.hsize));
			ASSERT_EQ(1, set(ZELO_IDPROP_SUBARRAYHPOS, r.hpos));
			ASSERT_EQ(1, set(ZELO_IDPROP_SUBARRAYVSIZE, r.vsize));
			ASSERT_EQ(1, set(ZELO_IDPROP_SUBARRAYVPOS, r.vpos));
			if (!r.modefirst) {
				ASSERT_EQ(1, set(ZELO_IDPROP_SUBARRAYMODE, 2));
			}
			EXPECT_EQ(r.hpos, value(ZELO_IDPROP_SUBARRAYHPOS));
			EXPECT_EQ(r.vpos, value(ZELO_IDPROP_SUBARRAYVPOS));
			EXPECT_EQ(r.hsize, value(ZELO_IDPROP_IMAGEWIDTH));
			EXPECT_EQ(r.vsize, value(ZELO_IDPROP_IMAGEHEIGHT));
			int width = 0, height = 0;
			EXPECT_EQ("", snap(3, width, height));
			EXPECT_EQ(r.hsize, width);
			EXPECT_EQ(r.vsize, height);
		}
		// Off again: the whole sensor.
		ASSERT_EQ(1, set(ZELO_IDPROP_SUBARRAYMODE, 1));
		EXPECT_EQ(2048, value(ZELO_IDPROP_IMAGEWIDTH));
		EXPECT_EQ(2048, value(ZELO_IDPROP_IMAGEHEIGHT));
		int width = 0, height = 0;
		EXPECT_EQ("", snap(3, width, height));
		EXPECT_EQ(2048, width);
		EXPECT_EQ(2048, height);
		EXPECT_EQ(1, zelodev_close(h));
		h = nullptr;
	}
}

// The K30910-22C offers BINNING up to 4: its window moves and grows in
// steps of 4 at every binning, and ends at the sensor's edge.
TEST_F(StagedInstallation, TheK30910WindowStepsByItsLargestBinning)
{
	ASSERT_NE(nullptr, open(2));
	ZELOPROP_ATTR binning;
	ASSERT_TRUE(attributes(ZELO_IDPROP_BINNING, binning));
	EXPECT_EQ(4, binning.valuemax);
	const struct {
		int32_t id;
		double min, max, step;
	} ranges[] = {
		{ ZELO_IDPROP_SUBARRAYHPOS, 0, 2044, 4 },
		{ ZELO_IDPROP_SUBARRAYHSIZE, 4, 2048, 4 },
		{ ZELO_IDPROP_SUBARRAYVPOS, 0, 2044, 4 },
		{ ZELO_IDPROP_SUBARRAYVSIZE, 4, 2048, 4 },
	};
	for (int b : { 1, 2, 4 }) {
		SCOPED_TRACE(b);
		ASSERT_EQ(1, set(ZELO_IDPROP_BINNING, b));
		for (const auto &r : ranges) {
			SCOPED_TRACE(name(r.id));
			ZELOPROP_ATTR a;
			ASSERT_TRUE(attributes(r.id, a));
			EXPECT_EQ(r.min, a.valuemin);
			EXPECT_EQ(r.max, a.valuemax);
			EXPECT_EQ(r.step, a.valuestep);
		}
	}
	EXPECT_EQ(1, set(ZELO_IDPROP_BINNING, 1));
}

// The K30910-22C's frames come framed by their V-valid edges, as on its
// Camera Link grabber: the start of each frame is reported (the event a
// fired frame's lost-frame timer ends at).
TEST_F(StagedInstallation, TheK30910ReportsTheStartOfItsFrames)
{
	API(zelobuf_alloc);
	API(zelobuf_release);
	API(zelocap_start);
	API(zelocap_stop);
	API(zelowait_open);
	API(zelowait_start);
	API(zelowait_close);
	ASSERT_NE(nullptr, open(2));
	ASSERT_EQ(1, zelobuf_alloc(h, 3));
	ZELOWAIT_OPEN wo;
	memset(&wo, 0, sizeof(wo));
	wo.size = sizeof(wo);
	wo.hzelo = h;
	ASSERT_EQ(1, zelowait_open(&wo));
	EXPECT_NE(0, wo.supportevent & ZELOWAIT_CAPEVENT_TRANSFERRED);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
	for (int i = 0; i < 3; i++) {
		ZELOWAIT_START w;
		memset(&w, 0, sizeof(w));
		w.size = sizeof(w);
		w.eventmask = ZELOWAIT_CAPEVENT_TRANSFERRED;
		w.timeout = 60000;	// only ends a wait for a start that never comes
		EXPECT_EQ(1, zelowait_start(wo.hwait, &w)) << i;
		EXPECT_EQ(ZELOWAIT_CAPEVENT_TRANSFERRED, w.eventhappened) << i;
	}
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelowait_close(wo.hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
}

// Every event a camera sends is one its wait handles name in their
// supported-event word: on each staged camera, the events that waits for
// every capture event bit answer during a sequence, after its stop and
// during a snap. The K30910-22C's grabber reports the start of each frame,
// which is an exposure end and a frame start; the others send neither.
TEST_F(StagedInstallation, EveryEventACameraSendsIsOneItNames)
{
	API(zelodev_close);
	for (int camera = 0; camera < 3; camera++) {
		SCOPED_TRACE("camera " + std::to_string(camera));
		ASSERT_NE(nullptr, open(camera));
		const zelotest::sentevents e = zelotest::capture_sent_events(s->front, h);
		EXPECT_EQ(0, e.sent & ~e.named) << std::hex << "sent 0x" << e.sent << ", named 0x" << e.named;
		const int32_t frames = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND | ZELOWAIT_CAPEVENT_STOPPED;
		const int32_t starts = ZELOWAIT_CAPEVENT_TRANSFERRED | ZELOWAIT_CAPEVENT_EXPOSUREEND;
		EXPECT_EQ(camera == 2 ? frames | starts : frames, e.sent) << std::hex << "sent 0x" << e.sent;
		EXPECT_EQ(1, zelodev_close(h));
		h = nullptr;
	}
}

// The seconds between frames the capture of camera `index` kept to last,
// as its grabber's capture log names them; -1 without one.
double last_period(const std::string &root, int index)
{
	std::ifstream log(root + "/api/etc/modules/capture" + std::to_string(index) + ".log");
	double period = -1;
	for (std::string l; std::getline(log, l);) {
		if (l.rfind("period ", 0) == 0)
			period = atof(l.c_str() + 7);
	}
	return period;
}

// The simulated TAVO cameras send their frames as far apart as their
// INTERNAL FRAME INTERVAL says: the fake camera's fixed one; the
// K30910-22C's at its own settings, at the slow readout speed and with an
// exposure longer than that readout, which lengthens it.
TEST_F(StagedInstallation, TheTavoCamerasFramesComeAtTheirInternalFrameInterval)
{
	API(zeloprop_setgetvalue);
	API(zelodev_close);
	const struct {
		int camera;
		const char *what;
		int32_t id; // 0: the camera's settings as they are
		double value;
	} cases[] = {
		{ 0, "its fixed timing", 0, 0 },
		{ 2, "its own settings", 0, 0 },
		{ 2, "the slow readout", ZELO_IDPROP_READOUTSPEED, 1 },
		{ 2, "a 50 ms exposure", ZELO_IDPROP_EXPOSURETIME, 0.05 },
	};
	double previous = -1;
	for (const auto &c : cases) {
		SCOPED_TRACE("camera " + std::to_string(c.camera) + ", " + c.what);
		if (h == nullptr || c.id == 0) {
			if (h != nullptr) {
				EXPECT_EQ(1, zelodev_close(h));
			}
			ASSERT_NE(nullptr, open(c.camera));
		}
		if (c.id != 0) {
			double v = c.value;
			ASSERT_EQ(1, zeloprop_setgetvalue(h, c.id, &v, 0));
		}
		const double interval = value(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
		ASSERT_GT(interval, 0);
		// Each setting of the table makes another interval.
		EXPECT_NE(previous, interval);
		previous = interval;
		int width = 0, height = 0;
		EXPECT_EQ("", snap(2, width, height));
		EXPECT_NEAR(interval, last_period(s->root(), c.camera), interval * 1e-6);
	}
}

// Bytes the process holds in live heap blocks: what a sanitizer's
// allocator counts (its quarantine of freed blocks aside), else malloc's.
size_t heap_in_use()
{
#if defined(STAGE_ASAN) || defined(STAGE_TSAN)
	return __sanitizer_get_current_allocated_bytes();
#else
	return mallinfo2().uordblks;
#endif
}

// A long session on every staged camera: property writes, snaps with frame
// locks, the camera closed and opened again, round after round. Once the
// first rounds have made what a session keeps, the heap stays where it
// was: nothing the application or the simulated cameras do piles up per
// write or per capture. The bound (128 KiB) is about a hundred times a
// session's noise (about 1 KiB either way) and well below what simulated
// cameras that kept a record per transfer added (0.3 to 1 MiB).
TEST_F(StagedInstallation, ALongSessionOnEveryCameraKeepsTheHeapFlat)
{
	API(zelodev_close);
	constexpr int WARMUP = 2, ROUNDS = 8, WRITES = 300;
	for (int camera = 0; camera < 3; camera++) {
		SCOPED_TRACE("camera " + std::to_string(camera));
		size_t settled = 0;
		for (int round = 0; round < WARMUP + ROUNDS; round++) {
			ASSERT_NE(nullptr, open(camera));
			// Writable numbers outside the image geometry, each set to
			// its own value and back and forth between its first steps.
			std::vector<ZELOPROP_ATTR> props;
			for (int32_t id : ids()) {
				ZELOPROP_ATTR attr;
				if (attributes(id, attr) && (attr.attribute & ZELOPROP_ATTR_WRITABLE) &&
				    !(attr.attribute & ZELOPROP_ATTR_HASVALUETEXT))
					props.push_back(attr);
			}
			for (const ZELOPROP_ATTR &attr : props) {
				int readable = 0;
				const double own = value(attr.iProp, &readable);
				if (readable == 1)
					set(attr.iProp, own);
			}
			int exposure = 0;
			const double start = value(ZELO_IDPROP_EXPOSURETIME, &exposure);
			for (int w = 0; exposure == 1 && w < WRITES; w++)
				set(ZELO_IDPROP_EXPOSURETIME, w % 2 ? start : start * 1.5);
			if (exposure == 1)
				set(ZELO_IDPROP_EXPOSURETIME, start);
			int width = 0, height = 0;
			EXPECT_EQ("", snap(3, width, height)) << "round " << round;
			EXPECT_EQ(1, zelodev_close(h));
			h = nullptr;
			if (round == WARMUP - 1)
				settled = heap_in_use();
		}
		const size_t now = heap_in_use();
		const long long grown = (long long)now - (long long)settled;
		RecordProperty("heapgrowth" + std::to_string(camera), std::to_string(grown));
		EXPECT_LT(grown, 128ll << 10) << "the heap held " << settled << " bytes after the first rounds and " << now
					    << " after " << ROUNDS << " more";
	}
}

} // namespace
