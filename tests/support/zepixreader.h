// A reader of ZEPIX recording files, for the tests only (the system itself
// reads no ZEPIX file). It knows the layout by its own numbers, not by the
// recording's records, and checks every offset, size and count against the
// file and against each other, so that a file written wrong fails to parse.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace zelotest {

struct zepixview {
	int view = 0;
	int framecount = 0;
	uint32_t pixeltype = 0, processtype = 0;
	uint32_t width = 0, height = 0, rowbytes = 0;
	int32_t framebytes = 0;
	uint32_t left = 0, top = 0;
	uint64_t frameoffset = 0, offsetarray = 0;
	int32_t framesperbundle = 0, stride = 0;
	uint32_t layout = 0;
	int32_t footerbytes = 0;
};

struct zepixuser {
	std::string bin, text;
	uint32_t codepage = 0;
};

struct zepixsession {
	int64_t start = 0;
	uint64_t bytes = 0;
	uint32_t version = 0;
	int views = 0;
	int frames = 0;
	uint64_t metaoffset = 0;
	std::vector<zepixview> viewinfo;

	// Meta info header.
	int32_t sessionbincapacity = 0, sessiontextcapacity = 0;
	int32_t framebincapacity = 0, frametextcapacity = 0;
	// Metadata info table: the six entries {kind, bytes, offset from item 2}.
	struct entry {
		int32_t kind = 0, bytes = 0;
		int64_t offset = 0;
	} entries[6];

	// Info items.
	int32_t stamppositiontype = 0;
	int64_t stampposition = 0;
	int stampvieworder = 0;
	int32_t timepositiontype = 0;
	int64_t timeposition = 0;
	int32_t producer[2] = {}, timing[2] = {};
	bool hasreplace = false;
	int32_t replacepositiontype = 0;
	int64_t replaceposition = 0;
	int32_t replaceunit[2] = {}, replaceimageoffset[2] = {}, replacestep[2] = {};
	int32_t attributepositiontype = 0;
	int64_t attributeposition = 0;
	int32_t attributeflags = 0;
	bool hasprocess = false;
	uint64_t processflags = 0;
	int32_t kernelsize = 0, kernelflags = 0;
	double kernel[25] = {};
	int32_t processparam1 = 0, processparam2 = 0;

	// Module version data.
	std::string moduleversion, driverversion, model, cameraversion, cameraid;
	struct geometry {
		int32_t binning = 0, voffset = 0;
		uint16_t hpos = 0, hsize = 0, vpos = 0, vsize = 0;
	} geometry[2];
	std::vector<uint32_t> propids;
	std::vector<double> propvalues;
	struct extraction {
		int view = 0, kind = 0;
		std::string data;
	};
	std::vector<extraction> extractions;

	// Frames and user data.
	int64_t imagedata = 0; // file position of the image data item
	int64_t imagebytes = 0; // its size
	std::vector<std::vector<int64_t>> frameoffsets; // per view, when the file has them
	std::vector<std::vector<zepixuser>> frameuser; // per view and frame
	zepixuser sessionuser;
};

class zepixreader
{
public:
	// Parses a whole file: false with the first problem in error().
	bool parse(const std::string &bytes);
	const std::string &error() const { return m_error; }

	uint32_t version = 0;
	int sessioncount = 0;
	int totalframes = 0;
	int32_t filebincapacity = 0, filetextcapacity = 0;
	int64_t endblock = 0;
	zepixuser fileuser;
	std::vector<zepixsession> sessions;

	// The slot that holds frame k of session s (every view's images of the
	// frame's bundle, then the bundle's footers); false when it does not
	// lie inside the session's image data.
	bool slot(int s, int k, std::string &bytes) const;
	// View v's image of frame k and the footer area of its slot.
	bool image(int s, int v, int k, std::string &bytes) const;
	bool footer(int s, int k, std::string &bytes) const;

private:
	bool fail(const std::string &what);
	bool within(int64_t at, int64_t n) const;
	bool parse_session(int64_t at, zepixsession &s);
	bool parse_items(zepixsession &s);
	bool parse_versiondata(zepixsession &s, int64_t at, int64_t end, int64_t &size);
	bool parse_userdata(zepixsession &s, int64_t item2);
	template <typename T> T get(int64_t at) const;

	std::string m_bytes;
	std::string m_error;
};

} // namespace zelotest
