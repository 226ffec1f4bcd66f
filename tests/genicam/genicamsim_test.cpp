// The simulated GenICam camera on its own, through the records a grabber
// hands its node: types and access modes, values kept per selector entry,
// commands and status sequences, the register features over the memory
// window, refusals, and nothing written past a record's size.
#include <gtest/gtest.h>

#include <string.h>

#include "genicamsim.h"

namespace {

// A request record as raw bytes: size at 0, name at 8, type at 136 or 264, and the answer at
// offsets the tests spell out. Bytes from the size on hold 0xEE, so a write beyond the record
// shows.
struct records {
	// Larger than the biggest record used, 376 bytes, so a guard area of at least 136 bytes
	// remains; aligned for the header casts.
	alignas(8) uint8_t bytes[512];

	records(int32_t size, const char *name, int32_t type, int nameat = 8, int typeat = 136)
	{
		// The fill must come before the zeroing: the record proper ends up zero and the rest keeps
		// 0xEE.
		memset(bytes, 0xEE, sizeof(bytes));
		memset(bytes, 0, (size_t)size < sizeof(bytes) ? (size_t)size : sizeof(bytes));
		memcpy(bytes, &size, 4);
		// Copied without its terminator; the zeroed bytes after it end the name.
		memcpy(bytes + nameat, name, strlen(name));
		memcpy(bytes + typeat, &type, 4);
	}
	GICParamHdr *param() { return reinterpret_cast<GICParamHdr *>(bytes); }
	GICAttrHdr *attr() { return reinterpret_cast<GICAttrHdr *>(bytes); }
	// Copies instead of casting, as fields such as the 8-byte value at 140 are not 8-byte aligned.
	template <typename T> T at(int offset)
	{
		T v;
		memcpy(&v, bytes + offset, sizeof(v));
		return v;
	}
	template <typename T> void put(int offset, T v) { memcpy(bytes + offset, &v, sizeof(v)); }
};

records value(int32_t size, const char *name, int32_t type)
{
	return records(size, name, type);
}

records attribute(int32_t size, const char *name, int32_t type)
{
	return records(size, name, type, 8, 264);
}

// Several tests lean on these numbers: access 3 refuses writes, 2 refuses reads and 0 answers as
// unsupported. The "effect" line makes "Status" answer "SamplingAndMaking" twice after "Start" and
// then "Off". "Data" reads four bytes at the address held in "Address", inside the window 0x1000
// to 0x10FF.
const char *const tree = R"(
string DeviceModelName access=3 value=K40032-040E12
integer Width value=64 min=16 max=4096 inc=16 unit=px
float Gain value=1.5 min=1 max=8
boolean ReverseX value=0
command PlrSetDefault
enumeration TriggerSelector value=LineStart entries=LineStart,ExposureEnd
enumeration TriggerMode value=Off selector=TriggerSelector entries=Off,On
enumeration Status access=3 value=Off entries=Off,SamplingAndMaking,Error
command Start
effect Start Status SamplingAndMaking*2,Off
memory base=0x1000 size=0x100
integer Address value=0x1000
integer Data memory=Address
integer Hidden access=0 value=1
integer WriteOnly access=2 value=1
)";

} // namespace

TEST(GenicamSim, TypedValuesAndAttributes)
{
	genicamsim sim;
	ASSERT_TRUE(sim.load_text(tree));

	// The value starts at 140, so 148 bytes hold one 8-byte number and 268 bytes a text of 128.
	records w = value(148, "Width", GICTYPE_INTEGER);
	EXPECT_EQ(sim.get_value(w.param()), 1);
	EXPECT_EQ(w.at<int64_t>(140), 64);
	records g = value(148, "Gain", GICTYPE_FLOAT);
	EXPECT_EQ(sim.get_value(g.param()), 1);
	EXPECT_EQ(g.at<double>(140), 1.5);
	records m = value(268, "DeviceModelName", GICTYPE_STRING);
	EXPECT_EQ(sim.get_value(m.param()), 1);
	EXPECT_STREQ(reinterpret_cast<char *>(m.bytes + 140), "K40032-040E12");

	records a = attribute(376, "Width", GICTYPE_INTEGER);
	EXPECT_EQ(sim.get_attribute(a.attr()), 1);
	// From here on the offsets are access at 268, minimum at 276, maximum at 284, increment at 296
	// and the unit text at 312.
	EXPECT_EQ(a.at<int32_t>(268), GICACCESS_READWRITE);
	EXPECT_EQ(a.at<int64_t>(276), 16);
	EXPECT_EQ(a.at<int64_t>(284), 4096);
	EXPECT_EQ(a.at<int64_t>(296), 16);
	EXPECT_STREQ(reinterpret_cast<char *>(a.bytes + 312), "px");

	// A plain request answers the type; a typed one of another type is
	// refused; the tail-less forms answer any feature's head.
	records p = attribute(276, "Gain", GICTYPE_PLAIN);
	EXPECT_EQ(sim.get_attribute(p.attr()), 1);
	EXPECT_EQ(p.at<int32_t>(264), GICTYPE_FLOAT);
	records wrong = attribute(376, "Gain", GICTYPE_INTEGER);
	EXPECT_EQ(sim.get_attribute(wrong.attr()), genicamsim::BADVALUE);
	records cmd = attribute(276, "TriggerMode", GICTYPE_COMMAND);
	EXPECT_EQ(sim.get_attribute(cmd.attr()), 1);
	EXPECT_EQ(cmd.at<int32_t>(268), GICACCESS_READWRITE);

	// Out of range and off the increment.
	for (int64_t v : { int64_t(8), int64_t(4112), int64_t(40) }) {
		// 8 lies below the minimum 16; 4112 is a multiple of 16 but above 4096; 40 is in range but
		// off the step, since 40 - 16 = 24.
		records s = value(148, "Width", GICTYPE_INTEGER);
		s.put<int64_t>(140, v);
		EXPECT_EQ(sim.set_value(s.param()), genicamsim::OUTOFRANGE) << v;
	}
}

TEST(GenicamSim, AccessModesAndRefusals)
{
	genicamsim sim;
	ASSERT_TRUE(sim.load_text(tree));
	// A feature with access 0 answers exactly like a name the camera does not have.
	records hidden = value(148, "Hidden", GICTYPE_INTEGER);
	EXPECT_EQ(sim.get_value(hidden.param()), genicamsim::NOTSUPPORTED);
	records wo = value(148, "WriteOnly", GICTYPE_INTEGER);
	EXPECT_EQ(sim.get_value(wo.param()), genicamsim::NOTREADABLE);
	records ro = value(268, "DeviceModelName", GICTYPE_STRING);
	EXPECT_EQ(sim.set_value(ro.param()), genicamsim::NOTWRITABLE);
	records unknown = value(148, "NoSuchFeature", GICTYPE_INTEGER);
	EXPECT_EQ(sim.get_value(unknown.param()), genicamsim::NOTSUPPORTED);

	// The 2 limits the refusal to two calls: reads 0 and 1 get the code, read 2 succeeds again.
	sim.refuse("Width", GICOP_GET, (int32_t)0x80000005, 2);
	for (int i = 0; i < 3; i++) {
		records w = value(148, "Width", GICTYPE_INTEGER);
		EXPECT_EQ(sim.get_value(w.param()), i < 2 ? (int32_t)0x80000005 : 1) << i;
	}
	// Refusals after calls that pass: the second and third read.
	sim.refuse("Width", GICOP_GET, (int32_t)0x80000005, 2, 1);
	for (int i = 0; i < 4; i++) {
		records w = value(148, "Width", GICTYPE_INTEGER);
		EXPECT_EQ(sim.get_value(w.param()), i == 1 || i == 2 ? (int32_t)0x80000005 : 1) << i;
	}
}

TEST(GenicamSim, SelectorsCommandsAndSequences)
{
	genicamsim sim;
	ASSERT_TRUE(sim.load_text(tree));
	// Writes an entry by name: the form word goes at 140 and the name at 152, in a 280-byte record
	// that leaves 128 bytes for the name.
	auto select = [&](const char *feature, const char *entry) {
		records e = value(280, feature, GICTYPE_ENUMERATION);
		e.put<int32_t>(140, GICENUMFORM_NAME);
		memcpy(e.bytes + 152, entry, strlen(entry));
		return sim.set_value(e.param());
	};
	auto read = [&](const char *feature) {
		records e = value(280, feature, GICTYPE_ENUMERATION);
		EXPECT_EQ(sim.get_value(e.param()), 1);
		return std::string(reinterpret_cast<char *>(e.bytes + 152));
	};
	// "On" is stored under "ExposureEnd"; moving the selector back must show the untouched "Off"
	// of "LineStart", not the value last written.
	EXPECT_EQ(select("TriggerSelector", "ExposureEnd"), 1);
	EXPECT_EQ(select("TriggerMode", "On"), 1);
	EXPECT_EQ(select("TriggerSelector", "LineStart"), 1);
	EXPECT_EQ(read("TriggerMode"), "Off");
	EXPECT_EQ(sim.value_text("TriggerMode", "ExposureEnd"), "On");
	EXPECT_EQ(select("TriggerMode", "Maybe"), genicamsim::BADVALUE);

	records start = value(140, "Start", GICTYPE_COMMAND);
	EXPECT_EQ(sim.set_value(start.param()), 1);
	EXPECT_EQ(read("Status"), "SamplingAndMaking");
	EXPECT_EQ(read("Status"), "SamplingAndMaking");
	EXPECT_EQ(read("Status"), "Off");
	// The last entry of the sequence stays: a further read does not start it over.
	EXPECT_EQ(read("Status"), "Off");

	// Everything goes back to the description.
	records reset = value(140, "PlrSetDefault", GICTYPE_COMMAND);
	EXPECT_EQ(sim.set_value(reset.param()), 1);
	EXPECT_EQ(sim.value_text("TriggerMode", "ExposureEnd"), "Off");
	// "Start" and "PlrSetDefault" are the two; the reset leaves the traffic record in place.
	EXPECT_EQ(sim.count("exec "), 2);
}

TEST(GenicamSim, RegisterDataOverTheMemoryWindow)
{
	genicamsim sim;
	ASSERT_TRUE(sim.load_text(tree));
	// With its top bit set, the word must come back as 3405705229, not as a negative number, when
	// it widens to 64 bits.
	uint32_t word = 0xCAFEF00D;
	ASSERT_EQ(sim.write_memory(0x1010, &word, 4), 1);
	records address = value(148, "Address", GICTYPE_INTEGER);
	address.put<int64_t>(140, 0x1010);
	ASSERT_EQ(sim.set_value(address.param()), 1);
	records data = value(148, "Data", GICTYPE_INTEGER);
	ASSERT_EQ(sim.get_value(data.param()), 1);
	EXPECT_EQ(data.at<int64_t>(140), 0xCAFEF00D);

	// The window's edges.
	uint8_t buf[8];
	// 0x10F8 + 8 ends exactly at 0x1100, the end of the window; 0x10FC + 8 runs over it, 0xFFC
	// starts below it, and a negative length is refused too.
	EXPECT_EQ(sim.read_memory(0x10F8, buf, 8), 1);
	EXPECT_EQ(sim.read_memory(0x10FC, buf, 8), genicamsim::BADADDRESS);
	EXPECT_EQ(sim.read_memory(0xFFC, buf, 4), genicamsim::BADADDRESS);
	EXPECT_EQ(sim.read_memory(0x1000, buf, -4), genicamsim::BADADDRESS);
	// 0x10FD + 4 = 0x1101, one byte too far. Setting the address still succeeds; the refusal comes
	// when "Data" is read.
	address.put<int64_t>(140, 0x10FD);
	ASSERT_EQ(sim.set_value(address.param()), 1);
	records beyond = value(148, "Data", GICTYPE_INTEGER);
	EXPECT_EQ(sim.get_value(beyond.param()), genicamsim::BADADDRESS);
}

TEST(GenicamSim, NothingPastARecordsSize)
{
	genicamsim sim;
	ASSERT_TRUE(sim.load_text(tree));
	// Records too short for their type are refused and left as they were.
	const struct {
		// Four of the sizes are one byte under the forms used above: 147 against 148, 267 against
		// 268, 279 against 280 and 375 against 376. The 283-byte row covers the attribute record
		// of an enumeration.
		int32_t size, type;
		const char *name;
		bool attribute;
	} rows[] = {
		{ 147, GICTYPE_INTEGER, "Width", false }, { 267, GICTYPE_STRING, "DeviceModelName", false },
		{ 279, GICTYPE_ENUMERATION, "TriggerMode", false }, { 375, GICTYPE_INTEGER, "Width", true },
		{ 283, GICTYPE_ENUMERATION, "TriggerMode", true },
	};
	for (const auto &r : rows) {
		records rec = r.attribute ? attribute(r.size, r.name, r.type) : value(r.size, r.name, r.type);
		const int answer = r.attribute ? sim.get_attribute(rec.attr()) : sim.get_value(rec.param());
		EXPECT_EQ(answer, genicamsim::BADVALUE) << r.name << " " << r.size;
		for (size_t i = (size_t)r.size; i < sizeof(rec.bytes); i++)
			ASSERT_EQ(rec.bytes[i], 0xEE) << r.name << " byte " << i;
	}
	// A 128-character text fills its field unterminated, and no further.
	const std::string longname(140, 'M');
	sim.set_value_text("DeviceModelName", longname);
	records m = value(268, "DeviceModelName", GICTYPE_STRING);
	EXPECT_EQ(sim.get_value(m.param()), 1);
	// 140 characters meet a field of 128, so bytes 140 to 267 hold text without a terminator.
	// Hence memcmp, as a string compare would run on into the 0xEE bytes.
	EXPECT_EQ(memcmp(m.bytes + 140, longname.data(), 128), 0);
	EXPECT_EQ(m.bytes[268], 0xEE);
}

TEST(GenicamSim, DescriptionErrorsAreReported)
{
	genicamsim sim;
	std::string error;
	// The unknown kind stands on the second line, and the message has to name that line.
	EXPECT_FALSE(sim.load_text("integer Width value=1\nblob Other\n", &error));
	EXPECT_NE(error.find("line 2"), std::string::npos) << error;
	EXPECT_FALSE(sim.load_text("integer Width colour=red\n", &error));
	EXPECT_FALSE(sim.load("/no/such/camera.gic", &error));
	// After three failed loads the same object still takes a good description.
	EXPECT_TRUE(sim.load(GENICAMSIM_CAMERAS "/k40032-040e12.gic", &error)) << error;
	EXPECT_TRUE(sim.has("DirectRegisterAccessData"));
}
