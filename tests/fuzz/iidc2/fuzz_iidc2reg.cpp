// The IIDC2 register map over a camera that answers every register read
// with the next bytes of the input. The first byte sets the options (word
// order, failing writes), the second the length of the operation script
// that follows it; the rest is the camera's answers, taken in the order the
// map reads. When the answers run out every read fails. One grabber serves
// every input; each input builds a new map, so the directory walk, the
// descriptors and the bring-up run each time, then the script calls the
// array, rectangle, string and LUT accessors with arbitrary indexes and
// sizes. Buffers handed to the map are exactly as large as the map is told,
// so a transfer past them is caught.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "grabimpl.h"
#include "myIIDC2.h"

namespace {

constexpr int32_t ERR_READ = (int32_t)0x83001002;
constexpr int32_t ERR_WRITE = (int32_t)0x83001003;

struct answers {
	const uint8_t *p = nullptr;
	size_t n = 0;
	bool writesfail = false;
};

answers g_answers;

class fuzzcamera : public grabimpl
{
public:
	int get_allocated_framecount() override { return m_framecount; }
	int iidc2_getregister(uint64_t, uint32_t *data, uint32_t bytes, int, int) override
	{
		if (!data || g_answers.n < bytes)
			return ERR_READ;
		memcpy(data, g_answers.p, bytes);
		g_answers.p += bytes;
		g_answers.n -= bytes;
		return 1;
	}
	int iidc2_setregister(uint64_t, uint32_t *data, uint32_t bytes, int, int) override
	{
		// The camera takes every byte it is handed: a read past the
		// sender's block is caught here.
		uint32_t sum = 0;
		const uint8_t *b = reinterpret_cast<const uint8_t *>(data);
		for (uint32_t i = 0; i < bytes; i++)
			sum += b[i];
		(void)sum;
		return g_answers.writesfail ? ERR_WRITE : 1;
	}
};

// The operation script: bytes taken in order, 0 once it is used up.
struct script {
	const uint8_t *p;
	size_t n;
	uint8_t byte()
	{
		if (!n)
			return 0;
		n--;
		return *p++;
	}
	uint32_t word()
	{
		uint32_t v = byte();
		v = v << 8 | byte();
		v = v << 8 | byte();
		return v << 8 | byte();
	}
	// Small numbers mostly, now and then one from the whole range.
	uint32_t index()
	{
		const uint8_t b = byte();
		return b == 0xFF ? word() : b;
	}
};

// A block of exactly `bytes` bytes for the map to read into or write from.
std::vector<uint8_t> block(script &s, uint32_t bytes)
{
	std::vector<uint8_t> b(bytes ? bytes : 1);
	for (uint32_t i = 0; i < bytes && s.n; i++)
		b[i] = s.byte();
	return b;
}

const uint32_t devtexts[] = { IIDC2ID_DEVICE_VENDOR_NAME, IIDC2ID_DEVICE_MODEL_NAME, IIDC2ID_DEVICE_FIRMWARE_VERSION,
	IIDC2ID_DEVICE_ID, IIDC2ID_DEVICE_LIMTED_VERSION, IIDC2ID_SENSOR_INFO, IIDC2ID_WRITE_USER_AREA };

void refresh_all(myIIDC2 &m, bool value)
{
	for (uint32_t id = 0; id < IIDC2ID_COUNT; id++) {
		iidc2reg *r = m.get_descriptor(id);
		if (!r || !r->is_present())
			continue;
		switch (r->kind) {
		case IIDC2KIND_AINT32:
			m.iidc2_updateregvalue_aint32(static_cast<iidc2reg_aint32 *>(r), value);
			break;
		case IIDC2KIND_ARECT32:
			m.iidc2_updateregvalue_arect32(static_cast<iidc2reg_arect32 *>(r), value);
			break;
		case IIDC2KIND_API8:
			m.iidc2_updateregvalue_api8(static_cast<iidc2reg_api8 *>(r), value);
			break;
		case IIDC2KIND_API32:
			m.iidc2_updateregvalue_api32(static_cast<iidc2reg_api32 *>(r), value);
			break;
		case IIDC2KIND_RECT32:
			m.iidc2_updateregvalue_rect32(static_cast<iidc2reg_rect32 *>(r), value);
			break;
		default:
			m.iidc2_updateinquiry(r);
			break;
		}
	}
}

void run(myIIDC2 &m, script &s)
{
	double v = 0, mn = 0, mx = 0, st = 0, df = 0;
	unsigned int u = 0, w = 0;
	while (s.n) {
		const uint8_t op = s.byte();
		switch (op % 24) {
		case 0: {
			const uint32_t i = s.index();
			m.getarrayofgain(v, i);
			m.setarrayofgain((double)(int32_t)s.word(), i, s.byte() & 1);
			m.getsupportarrayofgain(mn, mx, st, df, i);
			break;
		}
		case 1: {
			const uint32_t i = s.index();
			m.getarrayofexposuretime(v, i);
			m.setarrayofexposuretime((double)s.word() / 1000.0, i, s.byte() & 1);
			m.getsupportarrayofexpousretime(mn, mx, st, df, i);
			break;
		}
		case 2: {
			const uint32_t i = s.index();
			m.getarrayofblacklevel(v, i);
			m.setarrayofblacklevel(s.byte(), i, 0);
			m.getarrayoftriggerdelay(v, i);
			m.setarrayoftriggerdelay(s.byte(), i, 1);
			m.getsupportarrayoftriggerdelay(mn, mx, st, df, i);
			m.getarrayofroiswitchingframecount(v, i);
			m.setarrayofroiswitchingframecount(s.byte(), i, 1);
			m.getsupportarrayofroiswitchingframecount(mn, mx, st, df, i);
			m.getsupportarrayofblacklevel(mn, mx, st, df, i);
			break;
		}
		case 3: {
			unsigned int idx[4];
			const unsigned int count = s.byte() % 5;
			for (unsigned int k = 0; k < count; k++)
				idx[k] = s.index();
			m.getarrayofgain(v, count ? idx : nullptr, count);
			m.setarrayofgain(s.byte(), count ? idx : nullptr, count, s.byte() & 1);
			m.getarrayofmultilinesensortop(v, count ? idx : nullptr, count);
			m.getsupportarrayofmultilinesensortop(mn, mx, st, df, count ? idx[0] : 0);
			break;
		}
		case 4: {
			_RECTANGLE_VALUE r = {};
			const uint32_t i = s.index();
			m.getarrayofimagesize(&r, i);
			m.getarrayofrealtimegaincorrection_region(&r, i);
			r = { s.word(), s.word(), s.word(), s.word() };
			m.setarrayofrealtimegaincorrection_region(&r, i);
			_RECTANGLE_INQ inq;
			m.getsupportarrayofimagesize(&inq, i);
			m.getsupportarrayofrealtimegaincorrection_region(&inq, i);
			break;
		}
		case 5: {
			const unsigned int count = s.byte() % 6;
			std::vector<_RECTANGLE_VALUE> r(count ? count : 1);
			for (unsigned int k = 0; k < count; k++)
				r[k] = { s.byte(), s.byte(), s.byte(), s.byte() };
			m.setarrayofimagesize(r.data(), count);
			break;
		}
		case 6: {
			const uint32_t bytes = s.index();
			const uint32_t id = devtexts[s.byte() % (sizeof(devtexts) / sizeof(devtexts[0]))];
			if (bytes > 0x2000)
				break;
			std::vector<uint8_t> b(bytes ? bytes : 1);
			m.get_dev_string(reinterpret_cast<unsigned int *>(b.data()), bytes, id);
			break;
		}
		case 7: {
			const uint32_t bytes = s.index();
			if (bytes > 0x2000)
				break;
			std::vector<uint8_t> b = block(s, bytes);
			m.set_dev_string(reinterpret_cast<unsigned int *>(b.data()), bytes, IIDC2ID_DEVICE_LIMTED_VERSION);
			m.setuserareadata(reinterpret_cast<unsigned int *>(b.data()), bytes);
			m.setextractionwriteparam(reinterpret_cast<unsigned int *>(b.data()), bytes, s.index(), s.index());
			break;
		}
		case 8:
			m.resetuserareadata(s.byte());
			break;
		case 9: {
			const uint32_t page = s.byte();
			const uint32_t count = s.index();
			if (count > 0x400)
				break;
			std::vector<_LUTVALUE> pts(count ? count : 1);
			for (uint32_t k = 0; k < count && s.n; k++)
				pts[k] = { s.index(), s.index() };
			m.setlutvalue(page, count, count ? pts.data() : nullptr, s.byte() & 1);
			break;
		}
		case 10: {
			const int count = (int)(s.byte() % 9);
			unsigned int words[8];
			for (int k = 0; k < count; k++)
				words[k] = s.word();
			m.set_abandonlines(words, count);
			break;
		}
		case 11:
			refresh_all(m, s.byte() & 1);
			break;
		case 12: {
			unsigned int ox = 0, wd = 0, oy = 0, ht = 0;
			m.getimagesize(ox, wd, oy, ht);
			m.setimagesize(s.word(), s.word(), s.word(), s.word());
			_RECTANGLE_INQ inq;
			m.getsupportimagesize(&inq);
			m.getactiveregionsofimagesize(ox, wd, oy, ht);
			m.setlinebundleheight(s.index());
			break;
		}
		case 13:
			g_answers.writesfail = s.byte() & 1;
			break;
		case 14:
			m.getsupportimageformat(u);
			m.getimageformat(u);
			m.setimageformat(s.byte());
			m.iidc2_applyimageformat();
			break;
		case 15:
			m.getbinning(u, w);
			m.setbinning(s.byte(), s.byte());
			m.getsupportbinning(u, w);
			m.getdigitalbinning(u, w);
			m.getsupportdigitalbinning(u, w);
			m.initialize_binning_to();
			break;
		case 16:
			m.getpixelformat(u);
			m.setpixelformat(s.byte());
			m.getsupportpixelformat(u);
			m.gettestpattern(u);
			m.settestpattern(s.byte());
			m.getsupporttestpattern(u);
			break;
		case 17: {
			const unsigned int connector = s.index();
			m.getnumberof_outputtrigerconnector(u);
			m.getoutputtriggerkind(u, connector);
			m.setoutputtriggerkind(s.byte(), connector);
			m.getsupportoutputtriggerkind(u, connector);
			m.getoutputtriggerpolarity(u, connector);
			m.setoutputtriggerpolarityall(s.byte());
			break;
		}
		case 18: {
			const unsigned int timer = s.index();
			m.iidc2_getnumberof_timerselector(u);
			m.getoutputtriggerdelay(v, timer);
			m.setoutputtriggerdelay(s.byte(), timer);
			m.getsupportoutputtriggerperiod(mn, mx, st, df, timer);
			m.getoutputtriggersource(u, timer);
			m.setoutputtriggersource(s.byte(), timer, 1);
			break;
		}
		case 19: {
			const unsigned int unit = s.index();
			m.getnumberof_subunit(u);
			m.getsubunitcontrol(u, unit);
			m.setsubunitcontrol(s.byte(), unit);
			m.get_numberof_enablesubunit(u);
			m.getsubunitlaserpower(v, unit);
			m.getsubunitpinholesize(u, unit);
			const uint32_t bytes = s.index();
			if (bytes <= 0x2000) {
				std::vector<uint8_t> b(bytes ? bytes : 1);
				m.get_dev_subunitstring(reinterpret_cast<unsigned int *>(b.data()), bytes, IIDC2ID_DEVICE_MODEL_NAME_SUBUNIT,
							(int)unit);
			}
			break;
		}
		case 20:
			m.getnumberofelements_arrayofexposuretime(u);
			m.getnumberofelements_arrayofblacklevel(u);
			m.getnumberofdimension_arrayofgain(u);
			m.getnumberofelements_arrayofgain(u, s.byte());
			m.getnumberofelements_arrayoftriggerdelay(u);
			m.getnumberofdimension_arrayofmultilinesensortop(u);
			m.getnumberofelements_arrayofmultilinesensortop(u, s.byte());
			m.getnumberofdimension_arrayofmultilinesensorheight(u);
			break;
		case 21:
			m.iidc2_updatetiminginfo();
			m.getframeinterval(v);
			m.getexposuretime(v);
			m.setexposuretime((double)s.word() / 1e6, 1);
			m.getsupportexpousretime(mn, mx, st, df);
			m.getfootersize(u);
			m.getsoftwaredipswitch(u);
			break;
		case 22:
			m.gettriggerparam(u);
			m.settriggerparam(s.byte());
			m.acquisitioncommand(s.byte(), 1);
			// A camera that never clears the trigger is waited for until the
			// time-out: the shortest one keeps the run fast.
			m.setfiretrigger(1, 1);
			break;
		default:
			m.setbgscontrol(s.byte(), 0, 0);
			m.setshccontrol(s.byte(), 0, 0);
			m.setusergaintablecontrol(s.byte(), 0, 0);
			m.applylutcontrol(1);
			m.applyrealtimegaincorrection(1);
			break;
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static fuzzcamera *camera = new fuzzcamera;
	if (size < 2)
		return 0;
	const uint8_t options = data[0];
	const size_t scriptbytes = data[1] < size - 2 ? data[1] : size - 2;
	script s = { data + 2, scriptbytes };
	g_answers.p = data + 2 + scriptbytes;
	g_answers.n = size - 2 - scriptbytes;
	g_answers.writesfail = (options & 2) != 0;
	std::unique_ptr<myIIDC2> map(new myIIDC2(camera, options & 1));
	run(*map, s);
	return 0;
}
