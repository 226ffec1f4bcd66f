// The confocal unit's distortion tables on generated camera memory: the
// reader (header and sections, half and single floats, values across
// blocks, the end of the table, the fallback area, damaged tables refused
// without a byte written past an array), the preparation into full and
// half-size resampling tables with mirroring, checked by resampling images.
#include <gtest/gtest.h>

#include <math.h>

#include <random>

#include "SELVA_CH_DISTPARAM.h"
#include "selvatable.h"

namespace {

using selvatable::section;

selva_blockreader reader_of(selvatable::memory &m)
{
	return [&m](uint64_t address, char *block) { return m.read(address, block); };
}

// A 2 x 2 section whose first row triple holds `first` and whose other
// values are 0.
section two_by_two(const std::vector<double> &first)
{
	section s = { 2, 2, 1, std::vector<double>(6, 0.0), std::vector<double>(6, 0.0) };
	for (size_t i = 0; i < first.size(); i++)
		s.rows[i] = first[i];
	return s;
}

TEST(SelvaDistTable, ReadsTheHeaderAndValuesOfEitherFormat)
{
	const std::vector<double> values = { 1.0, -1.0, ldexp(1.0, -24), 65536.0, 0.25, 3.0 };
	struct row {
		const char *name;
		int version;
		bool lowercase;
	} const rows[] = {
		{ "half floats", 1, false },
		{ "half floats in lower case", 1, true },
		{ "single floats", 2, false },
	};
	for (const row &r : rows) {
		selvatable::options o;
		o.version = r.version;
		o.lowercase = r.lowercase;
		const std::string text = selvatable::table({ two_by_two(values) }, o);
		ASSERT_EQ(0, memcmp(text.data(), "CTVQ", 4)) << "the tag is stored reversed";
		selvatable::memory m;
		m.place(selvatable::primary(0), text);
		std::vector<selva_section> sections;
		ASSERT_EQ(1, selva_read_disttable(reader_of(m), 0, 2, 2, sections)) << r.name;
		ASSERT_EQ(1u, sections.size()) << r.name;
		EXPECT_EQ(2, sections[0].width);
		EXPECT_EQ(2, sections[0].height);
		EXPECT_EQ(1, sections[0].zoom);
		for (size_t i = 0; i < values.size(); i++)
			EXPECT_EQ(values[i], sections[0].values[i]) << r.name << " value " << i;
	}
	// The half-float patterns themselves.
	EXPECT_EQ(1.0, selva_half_to_double(0x3C00));
	EXPECT_EQ(-1.0, selva_half_to_double(0xBC00));
	EXPECT_EQ(ldexp(1.0, -24), selva_half_to_double(0x0001));
	EXPECT_EQ(65536.0, selva_half_to_double(0x7C00));
	EXPECT_EQ(0xABCu, xtoi("abc"));
	EXPECT_EQ(0xABCu, xtoi("ABCx1"));
	EXPECT_EQ(0u, xtoi("g"));
}

TEST(SelvaDistTable, ValuesRunOnAcrossBlocksAndTheTableEndsAfterTheLastSection)
{
	const std::vector<section> six = selvatable::six_identities(64);
	const std::string text = selvatable::table(six);
	ASSERT_GT(text.size(), 4096u);
	selvatable::memory m;
	// Something after the table that a reader going on would take in.
	m.place(selvatable::primary(0), text + std::string(1024, 'Z'));
	std::vector<selva_section> sections;
	ASSERT_EQ(1, selva_read_disttable(reader_of(m), 0, 960, 64, sections));
	ASSERT_EQ(6u, sections.size());
	for (size_t s = 0; s < 6; s++) {
		EXPECT_EQ(six[s].height, sections[s].height);
		EXPECT_EQ(six[s].zoom, sections[s].zoom);
		const size_t H = (size_t)six[s].height;
		for (size_t i = 0; i < H; i++)
			ASSERT_EQ((double)i, sections[s].values[3 * i + 2]) << "section " << s << " row " << i;
		for (size_t j = 0; j < 64; j++)
			ASSERT_EQ((double)j, sections[s].values[3 * H + 3 * j + 2]) << "section " << s << " column " << j;
	}
	// The last block read is the one holding the end of the zoom-2,
	// 240-row section.
	EXPECT_EQ(selvatable::primary(0) + (text.size() - 1) / 512 * 512, m.reads().back());
}

TEST(SelvaDistTable, AnEmptyPrimaryAreaFallsBack)
{
	selvatable::memory m;
	m.place(selvatable::fallback(1), selvatable::table({ selvatable::identity(8, 240, 2) }));
	std::vector<selva_section> sections;
	ASSERT_EQ(1, selva_read_disttable(reader_of(m), 1, 240, 8, sections));
	ASSERT_EQ(1u, sections.size());
	EXPECT_EQ(selvatable::primary(1), m.reads().front());
	EXPECT_EQ(selvatable::fallback(1), m.reads()[1]);
}

TEST(SelvaDistTable, MemoryWithoutATableGivesNoSections)
{
	selvatable::memory m;
	m.failing = { selvatable::primary(2) };
	std::vector<selva_section> sections;
	EXPECT_EQ(1, selva_read_disttable(reader_of(m), 2, 240, 8, sections));
	EXPECT_TRUE(sections.empty());
}

TEST(SelvaDistTable, DamagedTablesAreRefused)
{
	struct row {
		const char *name;
		selvatable::options o;
		int sections;
		int lines, width; // the arrays the view sizes
	};
	std::vector<row> rows;
	auto add = [&rows](const char *name, int sections, int lines, int width,
			   void (*edit)(selvatable::options &)) {
		row r = { name, {}, sections, lines, width };
		edit(r.o);
		rows.push_back(r);
	};
	add("wrong total length", 1, 240, 8, [](selvatable::options &o) { o.totaladjust = 4; });
	add("seventh section", 7, 240, 8, [](selvatable::options &) {});
	add("zero header length", 1, 240, 8, [](selvatable::options &o) { o.zeroheaderlength = true; });
	add("zero total length", 1, 240, 8, [](selvatable::options &o) { o.zerototal = true; });
	add("zero section header length", 1, 240, 8, [](selvatable::options &o) { o.zerosectionlength = true; });
	add("unknown version", 1, 240, 8, [](selvatable::options &o) { o.versiontext = "0003"; });
	// Version texts that are no small whole number.
	add("version 9E99", 1, 240, 8, [](selvatable::options &o) { o.versiontext = "9E99"; });
	add("version 2E60", 1, 240, 8, [](selvatable::options &o) { o.versiontext = "2E60"; });
	add("version INF", 1, 240, 8, [](selvatable::options &o) { o.versiontext = "INF "; });
	add("version NAN", 1, 240, 8, [](selvatable::options &o) { o.versiontext = "NAN "; });
	add("version -1", 1, 240, 8, [](selvatable::options &o) { o.versiontext = "-1  "; });
	// Sizes declared beyond the arrays of (lines + width) x 3 values.
	add("oversize width", 1, 240, 8, [](selvatable::options &o) { o.declaredwidth = 0xFFFF; });
	add("oversize height", 1, 240, 8, [](selvatable::options &o) { o.declaredheight = 0xFFFF; });
	// Values running on past a full array.
	add("values past the array", 1, 240, 8, [](selvatable::options &o) { o.extravalues = 300; });
	for (const row &r : rows) {
		std::vector<section> sections;
		for (int i = 0; i < r.sections; i++)
			sections.push_back(selvatable::identity(8, 240, 1));
		selvatable::memory m;
		m.place(selvatable::primary(0), selvatable::table(sections, r.o));
		std::vector<selva_section> out;
		EXPECT_EQ(0, selva_read_disttable(reader_of(m), 0, r.lines, r.width, out)) << r.name;
		EXPECT_TRUE(out.empty()) << r.name;
	}
}

/*
 * Preparation: tables applied to images.
 */

// Resamples `image` (w x h) with a prepared table as the frame correction
// does: index, index + 1, index + w, index + w + 1 with the four weights.
std::vector<double> resample(const SELVA_CH_DISTPARAM &t, const std::vector<double> &image, int w, int h)
{
	distortion_coef4 *coef;
	int **columns;
	t.get(coef, columns);
	std::vector<double> out((size_t)w * h);
	for (int r = 0; r < h; r++) {
		for (int q = 0; q < w; q++) {
			const int e = columns[q][r];
			EXPECT_GE(e % w, 0);
			EXPECT_LE(e % w, w - 2) << "the right neighbour inside";
			EXPECT_LE(e / w, h - 2) << "the lower neighbour inside";
			const double *k = coef[(size_t)r * w + q].w;
			out[(size_t)r * w + q] = k[0] * image[(size_t)e] + k[1] * image[(size_t)e + 1] +
						 k[2] * image[(size_t)e + w] + k[3] * image[(size_t)e + w + 1];
		}
	}
	return out;
}

std::vector<double> random_image(int w, int h, unsigned seed)
{
	std::mt19937 g(seed);
	std::vector<double> image((size_t)w * h);
	for (double &v : image)
		v = (double)(g() % 4096);
	return image;
}

std::vector<double> mirrored(const std::vector<double> &image, int w, int h, bool horizontal, bool vertical)
{
	std::vector<double> out(image.size());
	for (int r = 0; r < h; r++)
		for (int q = 0; q < w; q++)
			out[(size_t)(vertical ? h - 1 - r : r) * w + (horizontal ? w - 1 - q : q)] =
				image[(size_t)r * w + q];
	return out;
}

selva_section read_back(const section &s)
{
	selva_section out = { s.width, s.height, s.zoom, s.rows };
	out.values.insert(out.values.end(), s.cols.begin(), s.cols.end());
	return out;
}

TEST(SelvaDistPrepare, IdentityTakesEachPixelFromItselfUpToTheClampedEdge)
{
	const int W = 10, H = 8;
	SELVA_CH_DISTPARAM full, half;
	ASSERT_EQ(1, selva_prepare_section(read_back(selvatable::identity(W, H, 1)), 0, 0, full, half));
	int w = 0, h = 0;
	ASSERT_EQ(1, full.get_dimension(w, h));
	EXPECT_EQ(W, w);
	EXPECT_EQ(H, h);
	const std::vector<double> image = random_image(W, H, 1);
	const std::vector<double> out = resample(full, image, W, H);
	for (int r = 0; r < H; r++)
		for (int q = 0; q < W; q++) {
			// The last column and row take the one before (clamped to W-2,
			// H-2).
			const int sr = r < H - 1 ? r : H - 2, sq = q < W - 1 ? q : W - 2;
			EXPECT_EQ(image[(size_t)sr * W + sq], out[(size_t)r * W + q]) << r << "," << q;
		}
	// Half size: from every second row and column, coordinates halved; the
	// last column and row keep their neighbours inside and still take
	// their own pixel.
	ASSERT_EQ(1, half.get_dimension(w, h));
	EXPECT_EQ(W / 2, w);
	EXPECT_EQ(H / 2, h);
	const std::vector<double> small = random_image(W / 2, H / 2, 2);
	EXPECT_EQ(small, resample(half, small, W / 2, H / 2));
}

TEST(SelvaDistPrepare, MirroredTablesSampleTheMirroredImage)
{
	// A distortion that moves and stretches, polynomials in both directions.
	const int W = 24, H = 16;
	section s = { W, H, 1, {}, {} };
	for (int i = 0; i < H; i++)
		s.rows.insert(s.rows.end(), { 0.002, 0.01, 0.3 + 0.9 * i });
	for (int j = 0; j < W; j++)
		s.cols.insert(s.cols.end(), { -0.001, 0.02, 0.6 + 0.95 * j });
	const selva_section values = read_back(s);
	const std::vector<double> image = random_image(W, H, 3);
	struct row {
		int hflip, vflip;
	} const rows[] = { { 1, 0 }, { 0, 1 }, { 1, 1 } };
	SELVA_CH_DISTPARAM plain, plainhalf;
	ASSERT_EQ(1, selva_prepare_section(values, 0, 0, plain, plainhalf));
	for (const row &r : rows) {
		SELVA_CH_DISTPARAM flipped, flippedhalf;
		ASSERT_EQ(1, selva_prepare_section(values, r.hflip, r.vflip, flipped, flippedhalf));
		// The corrected frame of the mirrored image is the mirrored
		// corrected frame.
		const std::vector<double> expect =
			mirrored(resample(plain, image, W, H), W, H, r.hflip != 0, r.vflip != 0);
		const std::vector<double> got = resample(flipped, mirrored(image, W, H, r.hflip != 0, r.vflip != 0), W, H);
		for (size_t i = 0; i < got.size(); i++)
			ASSERT_NEAR(expect[i], got[i], 1e-6) << "hflip " << r.hflip << " vflip " << r.vflip << " at " << i;
		// Half size likewise.
		const std::vector<double> small = random_image(W / 2, H / 2, 4);
		const std::vector<double> expecthalf =
			mirrored(resample(plainhalf, small, W / 2, H / 2), W / 2, H / 2, r.hflip != 0, r.vflip != 0);
		const std::vector<double> gothalf = resample(
			flippedhalf, mirrored(small, W / 2, H / 2, r.hflip != 0, r.vflip != 0), W / 2, H / 2);
		for (size_t i = 0; i < gothalf.size(); i++)
			ASSERT_NEAR(expecthalf[i], gothalf[i], 1e-6) << "half, hflip " << r.hflip << " at " << i;
	}
}

TEST(SelvaDistPrepare, PositionsFarOutsideStayInsideTheImage)
{
	const int W = 9, H = 7;
	section s = { W, H, 1, {}, {} };
	for (int i = 0; i < H; i++)
		s.rows.insert(s.rows.end(), { 50.0, -400.0, 1e6 * (i % 2 ? 1 : -1) });
	for (int j = 0; j < W; j++)
		s.cols.insert(s.cols.end(), { -30.0, 7.0, NAN });
	for (int flip = 0; flip < 4; flip++) {
		SELVA_CH_DISTPARAM full, half;
		ASSERT_EQ(1, selva_prepare_section(read_back(s), flip & 1, flip >> 1, full, half));
		// resample() checks every index against the image.
		resample(full, random_image(W, H, 5), W, H);
		resample(half, random_image(W / 2, H / 2, 6), W / 2, H / 2);
	}
}

TEST(SelvaDistPrepare, TablesTooSmallToResample)
{
	SELVA_CH_DISTPARAM full, half;
	EXPECT_EQ(0, selva_prepare_section(read_back(selvatable::identity(1, 240, 1)), 0, 0, full, half));
	int w, h;
	EXPECT_EQ(0, full.get_dimension(w, h));
	// 3 x 3 has a full table and no half one.
	ASSERT_EQ(1, selva_prepare_section(read_back(selvatable::identity(3, 3, 1)), 0, 0, full, half));
	EXPECT_EQ(1, full.get_dimension(w, h));
	EXPECT_EQ(0, half.get_dimension(w, h));
	// Sizes beyond a table's 32-bit buffer are refused, not wrapped.
	distortion_coef4 *coef;
	int **columns;
	EXPECT_EQ(0, full.prepare(coef, columns, 0xFFFF, 0xFFFF));
	EXPECT_EQ(0, full.prepare(coef, columns, -1, 5));
}

TEST(SelvaDistPrepare, TableNumbers)
{
	EXPECT_EQ(0, selva_table_number(0, 960, 1, 1));
	EXPECT_EQ(2 * 2 + 1, selva_table_number(0, 240, 1, 2));
	EXPECT_EQ(12 * 3 + 5 * 2, selva_table_number(3, 240, 2, 1));
	EXPECT_EQ(-1, selva_table_number(0, 240, 3, 1)) << "section 7";
	EXPECT_EQ(-1, selva_table_number(0, 1920, 1, 1)) << "section -2";
	EXPECT_EQ(-1, selva_table_number(0, 240, 1, 4)) << "binning 4";
}

} // namespace
