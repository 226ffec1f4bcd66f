// The confocal unit view's distortion tables: the block reads of the table
// memory through the grabber's parameter pass-through, the tables of a
// sub-unit read and prepared at open, and the frame table joined from the
// sub-units that are on at capture preparation.
#include "viewiidc2selva.h"

#include <stddef.h>
#include <string.h>

#include "myIIDC2.h"
#include "property.h"
#include "selvastream.h"
#include "streamcopy.h"
#include "zelobase.h"

namespace {

// The register block read of the grabber's parameter pass-through.
struct TABLEREADREC {
	_ZELO_HDR_PARAM hdr;
	uint16_t reserved1;
	uint16_t addresshigh;
	uint32_t addresslow;
	uint32_t words;
	uint32_t reserved2;
	void *buffer;
};
static_assert(sizeof(TABLEREADREC) == 40, "the block read record is 40 bytes");
static_assert(offsetof(TABLEREADREC, buffer) == 32, "the destination at 32");

constexpr uint32_t PARAMID_IO1394READ = 0x801081A2;

// Division by a strip width fixed for a whole strip, by a multiplication:
// with M = floor((2^64 - 1) / d) + 1 the high 64 bits of M x n are n / d
// for every 32-bit n (d = 1 has no such M and divides as it is).
class stripdivider
{
public:
	explicit stripdivider(uint32_t d) : m_one(d == 1), m_magic(d > 1 ? UINT64_MAX / d + 1 : 0) {}
	uint32_t quotient(uint32_t n) const
	{
		return m_one ? n : (uint32_t)(((unsigned __int128)m_magic * n) >> 64);
	}

private:
	bool m_one;
	uint64_t m_magic;
};

} // namespace

bool viewiidc2selva::read_tableblock(uint64_t address, char *block)
{
	TABLEREADREC rec;
	memset(&rec, 0, sizeof(rec));
	rec.hdr.cbSize = sizeof(rec);
	rec.hdr.id = PARAMID_IO1394READ;
	rec.hdr.inputflag = 2;
	rec.addresshigh = (uint16_t)(address >> 32);
	rec.addresslow = (uint32_t)address;
	rec.words = SELVA_DISTTABLE_BLOCK / 4;
	rec.buffer = block;
	const int r = setgetparam(&rec.hdr, 512, 2);
	return r >= 0 && rec.hdr.outputflag >= 0;
}

int viewiidc2selva::get_distortion_param(int subunit, int lines, int width, int hflip, int vflip)
{
	if (subunit < 0 || subunit > 3)
		return 0;
	std::vector<selva_section> sections;
	const selva_blockreader reader = [this](uint64_t address, char *block) {
		return read_tableblock(address, block);
	};
	if (!selva_read_disttable(reader, subunit, lines, width, sections))
		return 0;
	for (size_t s = 0; s < sections.size(); s++) {
		const int number = subunit * 12 + (int)s * 2;
		if (!selva_prepare_section(sections[s], hflip, vflip, m_disttables[number], m_disttables[number + 1]))
			return 0;
	}
	return 1;
}

int viewiidc2selva::get_dimension(int subunit, int section, int &width, int &height)
{
	return get_dimension(subunit, section, width, height, 0);
}

int viewiidc2selva::get_dimension(int subunit, int section, int &width, int &height, int scale)
{
	if (subunit < 0 || subunit > 3 || section < 0 || section > 5 || scale < 0 || scale > 1)
		return 0;
	return m_disttables[subunit * 12 + section * 2 + scale].get_dimension(width, height);
}

int viewiidc2selva::concatinate_param(distortion_coef4 *coef, int **columns, int framewidth, int framerows, int lines,
				      int zoom, int binning)
{
	if (coef == nullptr || columns == nullptr || framewidth <= 0 || framerows <= 0 || binning <= 0)
		return 0;
	const int rows = lines / binning;
	int64_t f = 0;
	for (int n = 0; n < m_subunits && n < 4; n++) {
		zelo_property *control = arrayelement(0x910100 + 0x10 * n) /* SUBUNIT CONTROL[n] */;
		if (!readable(control) || control->get_value(0) != 2)
			continue;
		// The strip is as wide as the channel's image width; before the
		// channel copies exist, as the sub-unit's own width.
		zelo_property *imagewidth = channel_element(ZELO_IDPROP_IMAGEWIDTH, n);
		const int w = imagewidth != nullptr ? (int)imagewidth->get_value(0) : get_subunit_framewidth(n);
		const int number = selva_table_number(n, lines, zoom, binning);
		int tw = 0, th = 0;
		distortion_coef4 *tcoef = nullptr;
		int **tcolumns = nullptr;
		// A sub-unit without a table that fits its strip keeps its place
		// in the frame, uncorrected.
		if (number >= 0 && m_disttables[number].get_dimension(tw, th) && tw == w && w > 0 && rows <= th &&
		    rows <= framerows && f + w <= framewidth) {
			m_disttables[number].get(tcoef, tcolumns);
			// The records: each strip row one block of the frame row.
			streamcopy_rows(coef + f, (int64_t)framewidth * (int64_t)sizeof(distortion_coef4), tcoef,
					(int64_t)w * (int64_t)sizeof(distortion_coef4), (size_t)w * sizeof(distortion_coef4),
					rows);
			// The indices column by column, in the order they are stored:
			// strip position (row, column) to frame position.
			const stripdivider divide((uint32_t)w);
			for (int c = 0; c < w; c++) {
				const int *from = tcolumns[c];
				int *to = columns[f + c];
				for (int j = 0; j < rows; j++) {
					const int e = from[j];
					int row, column;
					if (e >= 0) {
						row = (int)divide.quotient((uint32_t)e);
						column = e - row * w;
					} else {
						row = e / w;
						column = e % w;
					}
					selva_stream_index(to + j, (int)(f + column + (int64_t)framewidth * row));
				}
			}
		}
		f += w > 0 ? w : 0;
	}
	selva_stream_fence();
	return 1;
}
