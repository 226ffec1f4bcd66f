// The register map's directory walk and descriptors over one table of
// cameras: what construction reads, where each register is found, and what
// the descriptors cache of the camera's blocks.
#include <functional>

#include "iidc2camera.h"

namespace {

using iidc2test::camera;

// Counts the logged reads of one register at or after a byte offset. The prefix should end in a
// plus sign, as in GAIN+, which keeps out registers whose names only begin alike and puts the
// offset right behind it, where atoi reads it. Writes are left out.
size_t count_reads(camera &c, const std::string &prefix, uint32_t from = 0)
{
	size_t n = 0;
	for (const iidc2sim::transfer &t : c.sim().get_log()) {
		if (t.direction == 'r' && t.where.compare(0, prefix.size(), prefix) == 0 &&
		    (uint32_t)atoi(t.where.c_str() + prefix.size()) >= from)
			n++;
	}
	return n;
}

struct cameracase {
	const char *what;
	const char *description;
	// Passed to the myIIDC2 constructor. With 0 the first word of a value set covers the values 0
	// to 31, with 1 (the CoaXPress order) the last word does.
	int wordorder;
	// Runs before the map is built (faults, camera state).
	std::function<void(camera &)> before;
	// Checks the map right after construction; the log still holds what
	// construction read.
	std::function<void(camera &, myIIDC2 &)> check;
};

const char *const gain = "register GAIN\nscale 1 10\nrange 0 480\nvalue 5\n";

TEST(Iidc2Directory, TableOfCameras)
{
	// A log entry reads as direction, register name with byte offset, and number of bytes. After a
	// failed transfer an exclamation mark and the error code follow.
	const cameracase cases[] = {
		{ "count 0: nothing further is read", "directory 0\nregister GAIN\n", 0, nullptr,
		  [](camera &c, myIIDC2 &m) {
			  EXPECT_EQ(c.log(), std::vector<std::string>{ "r DIRECTORY+8 4" });
			  // An id may have no descriptor at all, hence the null check. Where there is one, it
			  // exists even if the directory is empty and is marked as absent, with address 0.
			  for (uint32_t id = 0; id < IIDC2ID_COUNT; id++) {
				  const iidc2reg *r = m.get_descriptor(id);
				  if (r) {
					  EXPECT_FALSE(r->is_present()) << r->name;
					  EXPECT_EQ(r->address, 0u);
				  }
			  }
		  } },
		{ "failed first read: nothing further is read", gain, 0,
		  [](camera &c) { c.sim().add_fault(c.sim().get_registerbase() + 8, 'r', (int32_t)0x83001002); },
		  [](camera &c, myIIDC2 &m) {
			  EXPECT_EQ(c.log(), std::vector<std::string>{ "r DIRECTORY+8 4 !83001002" });
			  EXPECT_FALSE(m.get_descriptor(IIDC2ID_GAIN)->is_present());
			  // The constructor returns normally in spite of the failed read. What remains of the
			  // failure is this code and the absent registers.
			  EXPECT_EQ(m.get_iidc2lasterror(), (int32_t)0x83001002);
		  } },
		{ "count 300: 256 entries are read", "directory 300\nregister GAIN\n", 0, nullptr,
		  [](camera &c, myIIDC2 &m) {
			  // Starting at offset 32 leaves out the read of the count at offset 8. With one read
			  // for each entry the walk stops at 256, although the camera claims 300.
			  EXPECT_EQ(count_reads(c, "DIRECTORY+", 32), 256u);
			  EXPECT_TRUE(m.get_descriptor(IIDC2ID_GAIN)->is_present());
		  } },
		{ "category 31 without a vendor directory: category 39 at 0x1270000",
		  "vendor none\ndirectory 32\ncategory 31 0x1F0000\ncategory 39 0x1270000\nregister CONFIGRATION STATUS\nvalue 1\n", 0,
		  nullptr,
		  [](camera &c, myIIDC2 &m) {
			  const iidc2reg *r = m.get_descriptor(IIDC2ID_CONFIGRATION_STATUS);
			  // The base comes from the directory entry, and the register lies 0x60 into its
			  // category. Working the base out as 39 * 0x10000 would give 0x270060 instead.
			  EXPECT_EQ(r->address, 0x1270060u);
			  EXPECT_TRUE(r->is_present());
			  // Counted before is_running_as_factorymode() is called, so both reads belong to the
			  // construction.
			  EXPECT_EQ(count_reads(c, "CONFIGRATION STATUS+"), 2u);
			  EXPECT_TRUE(m.is_running_as_factorymode());
		  } },
		{ "vendor directory through the value word", "vendor offset\nregister READOUT SPEED\nvalues 1 2\n", 0, nullptr,
		  [](camera &, myIIDC2 &m) {
			  EXPECT_EQ(m.get_categorybase(66), 66u * 0x10000);
			  EXPECT_TRUE(m.get_descriptor(IIDC2ID_READOUT_SPEED)->is_present());
		  } },
		{ "vendor directory through the value-block offset", "vendor block\nregister READOUT SPEED\nvalues 1 2\n", 0, nullptr,
		  [](camera &, myIIDC2 &m) {
			  EXPECT_EQ(m.get_categorybase(66), 66u * 0x10000);
			  // Base 0 means that the category was not found and is not an address to read from.
			  EXPECT_EQ(m.get_categorybase(39), 0u);
		  } },
		{ "a category left out of the directory", "category 4 absent\nregister GAIN\n", 0, nullptr,
		  [](camera &c, myIIDC2 &m) {
			  EXPECT_FALSE(m.get_descriptor(IIDC2ID_GAIN)->is_present());
			  // With its category missing, GAIN is ruled out without a single read of its block.
			  EXPECT_EQ(count_reads(c, "GAIN+"), 0u);
		  } },
		{ "a register of the wrong kind is absent", "register GAIN\nkind 0x31\n", 0, nullptr,
		  [](camera &c, myIIDC2 &m) {
			  EXPECT_FALSE(m.get_descriptor(IIDC2ID_GAIN)->is_present());
			  double v;
			  // Drops what the construction read, so that the empty log below speaks for getgain()
			  // alone.
			  c.sim().clear_log();
			  EXPECT_FALSE(m.getgain(v));
			  EXPECT_TRUE(c.log().empty());
		  } },
		{ "four zero set words: the current value alone", "register TEST PATTERN\nvalue 5\n", 0, nullptr,
		  [](camera &c, myIIDC2 &m) {
			  const iidc2reg_enum *r = c.reg<iidc2reg_enum>(IIDC2ID_TEST_PATTERN);
			  // The descriptor keeps the lowest values in its last word: support[3] covers 0 to
			  // 31, and value 5 is bit 5 there. A camera that lists nothing thus still supports
			  // the value it holds.
			  EXPECT_EQ(r->support[3], 1u << 5);
			  EXPECT_EQ(r->support[0] | r->support[1] | r->support[2], 0u);
			  (void)m;
		  } },
		{ "word A+24 = 3 in CoaXPress order: values 0 and 1", "register TEST PATTERN\nwords 0 0 0 3\n", 1, nullptr,
		  [](camera &c, myIIDC2 &) {
			  const iidc2reg_enum *r = c.reg<iidc2reg_enum>(IIDC2ID_TEST_PATTERN);
			  // The word 3 has bits 0 and 1 set, and in this order the last word covers 0 to 31.
			  EXPECT_TRUE(r->is_supported(0));
			  EXPECT_TRUE(r->is_supported(1));
			  EXPECT_FALSE(r->is_supported(96));
		  } },
		{ "word A+24 = 3 in the usual order: values 96 and 97", "register TEST PATTERN\nwords 0 0 0 3\n", 0, nullptr,
		  [](camera &c, myIIDC2 &) {
			  const iidc2reg_enum *r = c.reg<iidc2reg_enum>(IIDC2ID_TEST_PATTERN);
			  // The same words as in the case before, but now the last one starts at 96, so bits 0
			  // and 1 stand for 96 + 0 and 96 + 1.
			  EXPECT_TRUE(r->is_supported(96));
			  EXPECT_TRUE(r->is_supported(97));
			  EXPECT_FALSE(r->is_supported(0));
		  } },
		{ "a second count word with bit 31 fails the refresh", "register ARRAY OF GAIN\ncount 2\ncount2 0x80000004\n", 0, nullptr,
		  [](camera &c, myIIDC2 &m) {
			  iidc2reg_aint32 *r = c.reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_GAIN);
			  // Being present and being refreshed are separate: the register stays present
			  // although its counts cannot be used, and callers then see an array of 0 dimensions.
			  EXPECT_TRUE(r->is_present());
			  EXPECT_FALSE(m.iidc2_updateregvalue_aint32(r, false));
			  unsigned int dims = 0;
			  EXPECT_TRUE(m.getnumberofdimension_arrayofgain(dims));
			  EXPECT_EQ(dims, 0u) << "nothing of the failed refresh is kept";
		  } },
		{ "a two-dimensional array", "register ARRAY OF GAIN\ncount 2\ncount2 4\nscale 1 10\nrange 0 100\n", 0, nullptr,
		  [](camera &c, myIIDC2 &m) {
			  const iidc2reg_aint32 *r = c.reg<iidc2reg_aint32>(IIDC2ID_ARRAY_OF_GAIN);
			  unsigned int n = 0;
			  EXPECT_TRUE(m.getnumberofelements_arrayofgain(n, 1));
			  EXPECT_EQ(n, 4u);
			  // The elements begin behind the second count word. The scale is numerator by
			  // denominator, so 1 and 10 give 0.1.
			  EXPECT_EQ(r->elementaddress, r->address + 20);
			  EXPECT_DOUBLE_EQ(r->scale, 0.1);
		  } },
		{ "dimension words past the limit fail the refresh", "register SENSOR INFO\ndims 0x80000001 0x80000001 0x80000001 0x80000001 0x80000001 0x80000001 0x80000001 0x80000001\ntext x\n", 0, nullptr,
		  [](camera &c, myIIDC2 &m) {
			  const iidc2reg_api8 *r = c.reg<iidc2reg_api8>(IIDC2ID_SENSOR_INFO);
			  // A data address of 0 stands for a text that could not be located, and
			  // get_dev_string() then fails.
			  EXPECT_EQ(r->dataaddress, 0u);
			  unsigned int buf[4];
			  EXPECT_FALSE(m.get_dev_string(buf, sizeof(buf), IIDC2ID_SENSOR_INFO));
		  } },
		{ "a text behind dimension words", "register SENSOR INFO\ndims 0x80000002\ncount 8\ntext CMOS\n", 0, nullptr,
		  [](camera &c, myIIDC2 &m) {
			  const iidc2reg_api8 *r = c.reg<iidc2reg_api8>(IIDC2ID_SENSOR_INFO);
			  EXPECT_EQ(r->count, 8u);
			  // The dimension word moves the text back by 4 bytes, to 20 from the 16 of a text
			  // without one.
			  EXPECT_EQ(r->dataaddress, r->address + 20);
			  char text[8] = {};
			  EXPECT_TRUE(m.get_dev_string(reinterpret_cast<unsigned int *>(text), 8, IIDC2ID_SENSOR_INFO));
			  EXPECT_STREQ(text, "CMOS");
		  } },
		{ "during acquisition only registers with the acquisition flag are read",
		  "register EXPOSURE TIME\nrange 1 100\nregister GAIN\nrange 0 480\nregister ACQUISITION COMMAND\nvalues 1 8\n", 0,
		  nullptr,
		  [](camera &c, myIIDC2 &m) {
			  // The second argument 1 only records the command, so the map takes the acquisition
			  // as running while nothing is written to the camera.
			  ASSERT_TRUE(m.acquisitioncommand(8, 1));
			  EXPECT_TRUE(m.is_enable_acquisition());
			  c.sim().clear_log();
			  EXPECT_TRUE(m.iidc2_updateregvalue_int32(c.reg<iidc2reg_int32>(IIDC2ID_EXPOSURE_TIME), false));
			  EXPECT_EQ(c.log(), std::vector<std::string>{ "r EXPOSURE TIME+0 32" });
			  c.sim().clear_log();
			  // The refresh reports success without reading, and the values cached earlier stay in
			  // use. During acquisition true is therefore no proof of fresh values.
			  EXPECT_TRUE(m.iidc2_updateregvalue_int32(c.reg<iidc2reg_int32>(IIDC2ID_GAIN), false));
			  EXPECT_TRUE(c.log().empty());
		  } },
	};
	for (const cameracase &k : cases) {
		SCOPED_TRACE(k.what);
		camera c(k.description);
		// Calling an empty std::function throws, and many cases give nullptr here.
		if (k.before)
			k.before(c);
		// The map is made here and not with build(), so that the reads of the construction are
		// still in the log when check runs.
		c.map.reset(new myIIDC2(c.grabber.get(), k.wordorder));
		k.check(c, *c.map);
	}
}

// Construction over a full camera: every register of the description is
// present with the values the camera gave, resets to default where the
// camera offers them, and the binning is set to its minimum under every
// image format.
TEST(Iidc2Directory, BringUpOfAFullCamera)
{
	camera c("k30910-52u.cam", true);
	// The camera starts away from its defaults.
	c.sim().set_value("GAIN", 100);
	c.sim().set_value("TRIGGER MODE", 1);
	c.sim().set_value("IO LINE SOURCE", 64, 2);
	c.sim().set_value("TIMER DELAY", 500, 1);
	// Declared after c and so destroyed before it, which keeps the grabber alive as long as the
	// map uses it.
	myIIDC2 m(c.grabber.get(), 0);

	uint32_t v = 0;
	// Asked of the simulator and not of the map, so that a default which was only cached cannot
	// pass for one that was written.
	EXPECT_TRUE(c.sim().get_value("GAIN", v));
	EXPECT_EQ(v, 0u);
	EXPECT_TRUE(c.sim().get_value("TRIGGER MODE", v));
	EXPECT_EQ(v, 0u);
	EXPECT_TRUE(c.sim().get_value("IO LINE SOURCE", v, 2));
	EXPECT_EQ(v, 123u) << "each output line reset under its selector";
	EXPECT_TRUE(c.sim().get_value("TIMER DELAY", v, 1));
	EXPECT_EQ(v, 0u) << "each timer reset under its selector";

	// The cast is unchecked, so the type must fit the kind of the register. The default is kept in
	// scaled form: 10000 raw steps of 1e-6 are 0.01.
	const iidc2reg_int32 *exposure = static_cast<const iidc2reg_int32 *>(m.get_descriptor(IIDC2ID_EXPOSURE_TIME));
	EXPECT_DOUBLE_EQ(exposure->scale, 1e-6);
	EXPECT_EQ(exposure->fraction, 1u);
	EXPECT_DOUBLE_EQ(exposure->defaultvalue, 0.01);
	const iidc2reg_rect32 *size = static_cast<const iidc2reg_rect32 *>(m.get_descriptor(IIDC2ID_IMAGE_SIZE));
	const _RECTANGLE_INQ inq = { { 1, 4, 4, 4, 2048, 0, 4, 4, 4, 2048 } };
	EXPECT_EQ(memcmp(&size->inq, &inq, sizeof(inq)), 0);

	// The binning case: the image formats 1, 2, 3 and 9 each got binning
	// 1 x 1 (no write: already so), and the format was selected back.
	std::vector<std::string> formats;
	for (const iidc2sim::transfer &t : c.sim().get_log()) {
		if (t.direction == 'w' && t.where == "IMAGE FORMAT SELECTOR+28")
			formats.push_back(std::to_string(t.value));
	}
	EXPECT_EQ(formats, (std::vector<std::string>{ "0", "16", "17", "65", "0" }));
	EXPECT_DOUBLE_EQ(static_cast<const iidc2reg_int32 *>(m.get_descriptor(IIDC2ID_BINNING_HORIZONTAL))->defaultvalue, 1);

	unsigned int connectors = 0, timers = 0;
	EXPECT_TRUE(m.getnumberof_outputtrigerconnector(connectors));
	EXPECT_TRUE(m.iidc2_getnumberof_timerselector(timers));
	EXPECT_EQ(connectors, 2u);
	EXPECT_EQ(timers, 2u);
	// A later success does not clear the last error, so the initial 1 at this point covers every
	// transfer before it.
	EXPECT_EQ(m.get_iidc2lasterror(), 1) << "no transfer of the bring-up failed";
}

} // namespace

namespace {

// A CoaXPress camera: its sets read right only with the word-order option,
// and its identity texts lie at absolute addresses of the bootstrap space.
TEST(Iidc2Directory, CoaXPressCamera)
{
	camera c("k66471-20c.cam", true);
	myIIDC2 &m = c.build(1);
	unsigned int min = 0, max = 0, step = 0, def = 0;
	ASSERT_TRUE(m.getsupportreadoutspeed(min, max, step, def));
	EXPECT_EQ(min, 1u);
	EXPECT_EQ(max, 3u);
	EXPECT_EQ(def, 3u);
	unsigned int mask = 0;
	EXPECT_TRUE(m.getsupportimageformat(mask));
	// Format code n is bit n - 1, so 0x3 means codes 1 and 2, the register values 0 and 16.
	EXPECT_EQ(mask, 0x3u);
	EXPECT_EQ(m.get_categorybase(66), 66u * 0x10000) << "vendor directory through the value-block offset";

	// A second camera from the same description, so that the word order is the only difference.
	// Bits 1 and 3 of the last word are now read as 96 + 1 and 96 + 3.
	camera d("k66471-20c.cam", true);
	myIIDC2 &n = d.build(0);
	EXPECT_FALSE(n.getsupportreadoutspeed(min, max, step, def)) << "values 97 and 99 are no speeds";

	char model[16] = {};
	// Read through the grabber at an absolute address, without the map. The 12 bytes cover the ten
	// characters of the name, and the zeroed rest of the array ends the string in any case.
	ASSERT_EQ(c.grabber->iidc2_getregister(0x10000F0, reinterpret_cast<uint32_t *>(model), 12, -1, 0x91000001), 1);
	EXPECT_STREQ(model, "K66471-20C");
}

} // namespace
