// The simulated USB3 Vision camera's control channel, registers and stream.
#include "u3vcam.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

// With the low byte sent first, 0x55 0x33 0x56 0x43 spell the text on the wire.
constexpr uint32_t PREFIX = 0x43563355;  // "U3VC"
constexpr uint8_t EP_CONTROLIN = 0x81;
constexpr uint8_t EP_CONTROLOUT = 0x01;
constexpr uint8_t EP_STREAM = 0x83;
constexpr uint16_t STATUS_INVALIDPARAMETER = 0x8002;
constexpr uint16_t STATUS_NOTIMPLEMENTED = 0x8001;
constexpr uint16_t STATUS_INVALIDADDRESS = 0x8003;
constexpr uint16_t STATUS_WRITEPROTECT = 0x8004;
constexpr uint16_t STATUS_ACCESSDENIED = 0x8006;
constexpr uint32_t LEADER = 0x4C563355;   // "U3VL"
constexpr uint32_t TRAILER = 0x54563355;  // "U3VT"
// Stream registers the host writes (offsets in the SIRM).
constexpr uint64_t SI_MAXLEADER = 0x18, SI_TRANSFERSIZE = 0x1C, SI_TRANSFERCOUNT = 0x20, SI_FINAL1 = 0x24,
		   SI_FINAL2 = 0x28, SI_MAXTRAILER = 0x2C;
constexpr uint32_t ABRM_BYTES = 0x210, SBRM_BYTES = 0x48, SIRM_BYTES = 0x30, FEATURE_BYTES = 0x20;
// What a padded final transfer carries past the payload.
constexpr uint8_t PADDING = 0xA5;

uint16_t get16(const uint8_t *p)
{
	return (uint16_t)(p[0] | p[1] << 8);
}

// Copies the bytes because the address in a command starts at offset 12, which need not be aligned
// for a 64-bit load. The value is taken in the host's byte order.
uint64_t get64(const uint8_t *p)
{
	uint64_t v;
	memcpy(&v, p, 8);
	return v;
}

void put16(std::vector<uint8_t> &v, size_t at, uint16_t x)
{
	v[at] = (uint8_t)x;
	v[at + 1] = (uint8_t)(x >> 8);
}

// The put functions write into bytes that exist already and don't grow the vector, so the caller
// sizes it first.
void put32(std::vector<uint8_t> &v, size_t at, uint32_t x)
{
	memcpy(v.data() + at, &x, 4);
}

void put64(std::vector<uint8_t> &v, size_t at, uint64_t x)
{
	memcpy(v.data() + at, &x, 8);
}

// Compares by subtraction because address + bytes could wrap around. With base 0 and length 0x210,
// 4 bytes at 0x20C fit (4 <= 4), and at 0x20D they don't (4 <= 3).
bool within(uint64_t address, uint32_t bytes, uint64_t base, uint64_t length)
{
	return address >= base && address - base <= length && bytes <= length - (address - base);
}

// An integer register of the description: address, access, little-endian.
std::string intreg(const std::string &name, uint64_t address, const char *access, const std::string &extra = "")
{
	char a[32];
	snprintf(a, sizeof a, "0x%llX", (unsigned long long)address);
	return "  <IntReg Name=\"" + name + "\"" + extra + ">\n    <Address>" + a +
	       "</Address>\n    <Length>4</Length>\n    <AccessMode>" + access +
	       "</AccessMode>\n    <pPort>Device</pPort>\n    <Cachable>NoCache</Cachable>\n"
	       "    <Sign>Unsigned</Sign>\n    <Endianess>LittleEndian</Endianess>\n  </IntReg>\n";
}

std::string stringreg(const std::string &name, uint64_t address)
{
	char a[32];
	snprintf(a, sizeof a, "0x%llX", (unsigned long long)address);
	return "  <StringReg Name=\"" + name + "\" NameSpace=\"Standard\">\n    <Address>" + a +
	       "</Address>\n    <Length>64</Length>\n    <AccessMode>RO</AccessMode>\n"
	       "    <pPort>Device</pPort>\n  </StringReg>\n";
}

uint32_t bytesperpixel(uint32_t pixelformat)
{
	// Bits 16 to 23 of the pixel format hold the bits per pixel: 0x01080001 gives 8 and so 1 byte,
	// 0x01100007 gives 16 and so 2 bytes.
	const uint32_t bits = (pixelformat >> 16) & 0xFF;
	return bits > 8 ? 2 : 1;
}

} // namespace

uint16_t u3v_plainstore::read(uint64_t offset, uint8_t *data, uint32_t bytes)
{
	// The store has no bounds: a byte that was not written reads as 0 and the status is success at
	// every offset.
	for (uint32_t i = 0; i < bytes; i++) {
		auto it = m_bytes.find(offset + i);
		data[i] = it == m_bytes.end() ? 0 : it->second;
	}
	return 0;
}

uint16_t u3v_plainstore::write(uint64_t offset, const uint8_t *data, uint32_t bytes)
{
	for (uint32_t i = 0; i < bytes; i++)
		m_bytes[offset + i] = data[i];
	return 0;
}

u3vcam::u3vcam(const usbsim_spec &spec, const u3vcam_config &config)
	: usbsim_device(spec), m_config(config), m_space(new u3v_plainstore), m_start(std::chrono::steady_clock::now())
{
	// The description comes first, because seed_registers() writes its length into the manifest.
	build_description();
	seed_registers();
}

u3vcam::~u3vcam()
{
	// Done here while this class's members still exist; they are gone by the time the base class's
	// destructor runs.
	unplug();
}

void u3vcam::set_registerspace(std::unique_ptr<u3v_registerspace> space)
{
	std::lock_guard<std::mutex> g(lock());
	// The previous space is destroyed here, so references obtained from registerspace() before
	// this call must not be used afterwards.
	m_space = std::move(space);
}

u3v_registerspace &u3vcam::registerspace()
{
	return *m_space;
}

void u3vcam::set_config(const u3vcam_config &config)
{
	std::lock_guard<std::mutex> g(lock());
	m_config = config;
	// Seeding overwrites whatever the host wrote to the seeded registers, the transfer sizes
	// included.
	seed_registers();
}

uint32_t u3vcam::payloadbytes() const
{
	// The footer belongs to the payload; trailerbytes is left out because that trailer travels as
	// a transfer of its own.
	return m_config.headerbytes + m_config.imagebytes * m_config.framespertransfer + m_config.footerbytes;
}

void u3vcam::seed_registers()
{
	// Stores the low byte first: 0x00010000 in 4 bytes becomes 00 00 01 00.
	auto put = [this](uint64_t address, uint64_t value, int bytes) {
		for (int i = 0; i < bytes; i++)
			m_memory[address + i] = (uint8_t)(value >> (8 * i));
	};
	auto text = [this](uint64_t address, const std::string &t) {
		// Writes all 64 bytes of the field, so a shorter text leaves nothing of an older one. At
		// most 63 characters are kept, and the last byte is 0 for any text.
		for (uint64_t i = 0; i < 64; i++)
			m_memory[address + i] = i < t.size() && i < 63 ? (uint8_t)t[i] : 0;
	};
	const u3vcam_config &c = m_config;
	const usbsim_spec &s = spec();
	// ABRM: GenCP 1.0, the identification texts, capability (user-defined
	// name), response time, manifest, SBRM, protocol and implementation
	// endianness (little).
	put(0x0000, 0x00010000, 4);
	text(0x0004, s.manufacturer);
	text(0x0044, s.product);
	// The part of the product name before its first '-', or the whole name when there is none.
	text(0x0084, s.product.substr(0, s.product.find('-')));
	text(0x00C4, s.version);
	text(0x0104, "simulated camera");
	text(0x0144, s.serial);
	text(0x0184, "");
	put(0x01C4, 0x1, 8);
	put(0x01CC, c.maxresponsetime, 4);
	put(0x01D0, c.manifest, 8);
	put(0x01D8, c.sbrm, 8);
	put(0x01E0, 0, 8);
	put(0x01E8, 0, 4);
	put(0x01F0, 0, 8);
	put(0x0204, 0, 4);
	put(0x0208, 0xFFFFFFFF, 4);
	put(0x020C, 0xFFFFFFFF, 4);
	// SBRM: USB3 Vision 1.0, transfer limits, one stream channel, no
	// event channel, SuperSpeed.
	put(c.sbrm + 0x00, 0x00010000, 4);
	put(c.sbrm + 0x04, c.capability, 8);
	put(c.sbrm + 0x0C, 0, 8);
	put(c.sbrm + 0x14, c.maxcommand, 4);
	put(c.sbrm + 0x18, c.maxack, 4);
	put(c.sbrm + 0x1C, 1, 4);
	put(c.sbrm + 0x20, c.sirm, 8);
	put(c.sbrm + 0x28, SIRM_BYTES, 4);
	put(c.sbrm + 0x2C, 0, 8);
	put(c.sbrm + 0x34, 0, 4);
	put(c.sbrm + 0x38, c.iidc2base, 8);
	put(c.sbrm + 0x40, 0x8, 4);
	// Manifest: one entry, file version 1.0.0, schema 1.1, uncompressed.
	put(c.manifest, 1, 8);
	// Clears the whole 64-byte entry first, as the fields below fill just its first 24 bytes.
	for (uint64_t i = 0; i < 64; i++)
		m_memory[c.manifest + 8 + i] = 0;
	put(c.manifest + 8, 0x01000000, 4);
	put(c.manifest + 12, 0x01010000, 4);
	// The description lies 0x1000 after the manifest. read_register(), write_register() and
	// mapped() compute the same address, so the distance must change in all of them together.
	put(c.manifest + 16, c.manifest + 0x1000, 8);
	put(c.manifest + 24, m_xml.size(), 8);
	seed_streamregisters();
}

// Builds the GenICam XML that the host downloads through the manifest. Its register addresses are
// built from the features base and the FEATURE_ offsets that write_feature() decodes, so a feature
// added here needs its counterpart there and in the words read_register() returns.
void u3vcam::build_description()
{
	const u3vcam_config &c = m_config;
	const usbsim_spec &s = spec();
	const uint64_t f = c.features;
	std::string x;
	x += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
	x += "<RegisterDescription ModelName=\"" + s.product + "\" VendorName=\"" + s.manufacturer +
	     "\" ToolTip=\"Simulated USB3 Vision camera\" StandardNameSpace=\"None\" SchemaMajorVersion=\"1\""
	     " SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" MinorVersion=\"0\""
	     " SubMinorVersion=\"0\" ProductGuid=\"5A1E0C3B-7D21-4E0A-9C55-0D3F2B6A1C01\""
	     " VersionGuid=\"5A1E0C3B-7D21-4E0A-9C55-0D3F2B6A1C02\""
	     " xmlns=\"http://www.genicam.org/GenApi/Version_1_1\""
	     " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
	     " xsi:schemaLocation=\"http://www.genicam.org/GenApi/Version_1_1"
	     " http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd\">\n";
	x += "  <Category Name=\"Root\" NameSpace=\"Standard\">\n"
	     "    <pFeature>DeviceControl</pFeature>\n    <pFeature>ImageFormatControl</pFeature>\n"
	     "    <pFeature>AcquisitionControl</pFeature>\n    <pFeature>TransportLayerControl</pFeature>\n"
	     "  </Category>\n";
	x += "  <Category Name=\"DeviceControl\" NameSpace=\"Standard\">\n"
	     "    <pFeature>DeviceVendorName</pFeature>\n    <pFeature>DeviceModelName</pFeature>\n"
	     "    <pFeature>DeviceVersion</pFeature>\n    <pFeature>DeviceSerialNumber</pFeature>\n"
	     "  </Category>\n";
	x += "  <Category Name=\"ImageFormatControl\" NameSpace=\"Standard\">\n"
	     "    <pFeature>Width</pFeature>\n    <pFeature>Height</pFeature>\n"
	     "    <pFeature>PixelFormat</pFeature>\n  </Category>\n";
	x += "  <Category Name=\"AcquisitionControl\" NameSpace=\"Standard\">\n"
	     "    <pFeature>AcquisitionMode</pFeature>\n    <pFeature>AcquisitionStart</pFeature>\n"
	     "    <pFeature>AcquisitionStop</pFeature>\n  </Category>\n";
	x += "  <Category Name=\"TransportLayerControl\" NameSpace=\"Standard\">\n"
	     "    <pFeature>PayloadSize</pFeature>\n    <pFeature>TLParamsLocked</pFeature>\n  </Category>\n";
	x += stringreg("DeviceVendorName", 0x0004);
	x += stringreg("DeviceModelName", 0x0044);
	x += stringreg("DeviceVersion", 0x00C4);
	x += stringreg("DeviceSerialNumber", 0x0144);
	// The limits 1 and 4096 are those write_feature() enforces, and the lock is the one it answers
	// with access denied. A change to either belongs in both places.
	x += "  <Integer Name=\"Width\" NameSpace=\"Standard\">\n    <pIsLocked>TLParamsLocked</pIsLocked>\n"
	     "    <pValue>WidthRegister</pValue>\n    <Min>1</Min>\n    <Max>4096</Max>\n  </Integer>\n";
	x += intreg("WidthRegister", f + FEATURE_WIDTH, "RW");
	x += "  <Integer Name=\"Height\" NameSpace=\"Standard\">\n    <pIsLocked>TLParamsLocked</pIsLocked>\n"
	     "    <pValue>HeightRegister</pValue>\n    <Min>1</Min>\n    <Max>4096</Max>\n  </Integer>\n";
	x += intreg("HeightRegister", f + FEATURE_HEIGHT, "RW");
	// The values are decimal: 17301505 is 0x01080001 and 17825799 is 0x01100007, the two formats
	// write_feature() accepts.
	x += "  <Enumeration Name=\"PixelFormat\" NameSpace=\"Standard\">\n"
	     "    <pIsLocked>TLParamsLocked</pIsLocked>\n"
	     "    <EnumEntry Name=\"Mono8\" NameSpace=\"Standard\">\n      <Value>17301505</Value>\n    </EnumEntry>\n"
	     "    <EnumEntry Name=\"Mono16\" NameSpace=\"Standard\">\n      <Value>17825799</Value>\n    </EnumEntry>\n"
	     "    <pValue>PixelFormatRegister</pValue>\n  </Enumeration>\n";
	x += intreg("PixelFormatRegister", f + FEATURE_PIXELFORMAT, "RW");
	x += intreg("PayloadSize", f + FEATURE_PAYLOADSIZE, "RO", " NameSpace=\"Standard\"");
	x += "  <Enumeration Name=\"AcquisitionMode\" NameSpace=\"Standard\">\n"
	     "    <EnumEntry Name=\"Continuous\" NameSpace=\"Standard\">\n      <Value>0</Value>\n    </EnumEntry>\n"
	     "    <EnumEntry Name=\"SingleFrame\" NameSpace=\"Standard\">\n      <Value>1</Value>\n    </EnumEntry>\n"
	     "    <EnumEntry Name=\"MultiFrame\" NameSpace=\"Standard\">\n      <Value>2</Value>\n    </EnumEntry>\n"
	     "    <pValue>AcquisitionModeRegister</pValue>\n  </Enumeration>\n";
	x += intreg("AcquisitionModeRegister", f + FEATURE_ACQUISITIONMODE, "RW");
	x += "  <Command Name=\"AcquisitionStart\" NameSpace=\"Standard\">\n"
	     "    <pValue>AcquisitionStartRegister</pValue>\n    <CommandValue>1</CommandValue>\n  </Command>\n";
	x += intreg("AcquisitionStartRegister", f + FEATURE_ACQUISITIONSTART, "WO");
	x += "  <Command Name=\"AcquisitionStop\" NameSpace=\"Standard\">\n"
	     "    <pValue>AcquisitionStopRegister</pValue>\n    <CommandValue>1</CommandValue>\n  </Command>\n";
	x += intreg("AcquisitionStopRegister", f + FEATURE_ACQUISITIONSTOP, "WO");
	x += "  <Integer Name=\"TLParamsLocked\" NameSpace=\"Standard\">\n"
	     "    <Visibility>Invisible</Visibility>\n    <pValue>TLParamsLockedRegister</pValue>\n"
	     "    <Min>0</Min>\n    <Max>1</Max>\n  </Integer>\n";
	x += intreg("TLParamsLockedRegister", f + FEATURE_TLPARAMSLOCKED, "RW");
	x += "  <Port Name=\"Device\" NameSpace=\"Standard\"/>\n";
	x += "</RegisterDescription>\n";
	m_xml = x;
}

// Writes the stream registers from the configuration. It also runs when the image size changes,
// and then replaces transfer sizes the host had set, so the host has to size its transfers after
// the geometry.
void u3vcam::seed_streamregisters()
{
	auto put = [this](uint64_t address, uint64_t value, int bytes) {
		for (int i = 0; i < bytes; i++)
			m_memory[address + i] = (uint8_t)(value >> (8 * i));
	};
	const u3vcam_config &c = m_config;
	const uint32_t payload = payloadbytes();
	// The top byte holds the alignment as a power of two: a shift of 10 gives 0x0A000000 and
	// stands for 1024 bytes.
	put(c.sirm + 0x00, (uint64_t)c.alignshift << 24, 4);
	put(c.sirm + 0x08, payload, 8);
	if (c.framed) {
		// The host sizes the transfers; the camera only offers what
		// the test set.
		put(c.sirm + 0x10, c.framedleader, 4);
		put(c.sirm + 0x14, c.framedtrailer, 4);
		// Starting from 0 makes sizes_fit() refuse a stream with a leader or trailer until the
		// host has written both maximum sizes.
		put(c.sirm + SI_MAXLEADER, 0, 4);
		put(c.sirm + SI_TRANSFERSIZE, c.transfersize, 4);
		put(c.sirm + SI_TRANSFERCOUNT, c.transfersize ? c.transfercount : 0, 4);
		put(c.sirm + SI_FINAL1, c.finaltransfer1, 4);
		put(c.sirm + SI_FINAL2, c.finaltransfer2, 4);
		put(c.sirm + SI_MAXTRAILER, 0, 4);
		return;
	}
	put(c.sirm + 0x10, 0, 4);
	put(c.sirm + 0x14, c.trailerbytes, 4);
	put(c.sirm + 0x18, 0, 4);
	// Without a configured transfer size the whole payload is one transfer: size payload, count 1.
	put(c.sirm + 0x1C, c.transfersize ? c.transfersize : payload, 4);
	put(c.sirm + 0x20, c.transfersize ? c.transfercount : 1, 4);
	put(c.sirm + 0x24, c.finaltransfer1, 4);
	put(c.sirm + 0x28, c.finaltransfer2, 4);
	put(c.sirm + 0x2C, c.trailerbytes, 4);
}

bool u3vcam::mapped(uint64_t address, uint32_t bytes) const
{
	const u3vcam_config &c = m_config;
	if (within(address, bytes, 0, ABRM_BYTES) || within(address, bytes, c.sbrm, SBRM_BYTES) ||
	    within(address, bytes, c.sirm, SIRM_BYTES) || within(address, bytes, c.manifest, 8 + 64) ||
	    within(address, bytes, c.manifest + 0x1000, m_xml.size()) || within(address, bytes, c.features, FEATURE_BYTES))
		return true;
	// Outside the fixed blocks an address exists once something has stored a byte there, through
	// write_register() or set_register(). One missing byte makes the whole range unmapped.
	for (uint32_t i = 0; i < bytes; i++) {
		if (m_memory.find(address + i) == m_memory.end())
			return false;
	}
	return true;
}

// Tells whether the sizes now in the stream registers are aligned and can carry one framed payload
// with its leader and trailer.
bool u3vcam::sizes_fit() const
{
	// Assembles a register from its four bytes, low byte first; a missing byte counts as 0.
	auto get = [this](uint64_t offset) {
		uint32_t v = 0;
		for (int i = 0; i < 4; i++) {
			auto it = m_memory.find(m_config.sirm + offset + i);
			v |= (uint32_t)(it == m_memory.end() ? 0 : it->second) << (8 * i);
		}
		return v;
	};
	const uint32_t align = 1u << m_config.alignshift;
	// The transfer count is left out, as it is a number and not a size.
	for (uint64_t o : { SI_MAXLEADER, SI_TRANSFERSIZE, SI_FINAL1, SI_FINAL2, SI_MAXTRAILER }) {
		if (get(o) % align)
			return false;
	}
	// The product is formed in 64 bits so that large sizes don't wrap. For a payload of 307200,
	// four transfers of 65536 make 262144, and a final transfer of 45056 fills the rest exactly.
	const uint64_t room = (uint64_t)get(SI_TRANSFERSIZE) * get(SI_TRANSFERCOUNT) + get(SI_FINAL1) + get(SI_FINAL2);
	return get(SI_MAXLEADER) >= m_config.framedleader && get(SI_MAXTRAILER) >= m_config.framedtrailer && room >= payloadbytes();
}

uint16_t u3vcam::write_feature(uint32_t offset, uint32_t value)
{
	u3vcam_config &c = m_config;
	switch (offset) {
	case FEATURE_WIDTH:
	case FEATURE_HEIGHT:
	case FEATURE_PIXELFORMAT:
		// The lock is tested before the value, so a locked register answers access denied even for
		// a value it would refuse anyway.
		if (m_tllocked)
			return STATUS_ACCESSDENIED;
		if (offset == FEATURE_PIXELFORMAT && value != 0x01080001 && value != 0x01100007)
			return STATUS_INVALIDPARAMETER;
		if (offset != FEATURE_PIXELFORMAT && (value == 0 || value > 4096))
			return STATUS_INVALIDPARAMETER;
		(offset == FEATURE_WIDTH ? c.width : offset == FEATURE_HEIGHT ? c.height : c.pixelformat) = value;
		// 640 x 480 in 0x01100007 gives 640 * 480 * 2 = 614400 bytes. The stream registers are
		// seeded again so that the payload size follows.
		c.imagebytes = c.width * c.height * bytesperpixel(c.pixelformat);
		seed_streamregisters();
		return 0;
	case FEATURE_ACQUISITIONMODE:
		if (value > 2)
			return STATUS_INVALIDPARAMETER;
		m_acqmode = value;
		return 0;
	case FEATURE_ACQUISITIONSTART:
		// Start and stop go through the same command() as the acquisition command register, so
		// acquisition_commands() lists them as 8 and 1.
		command(8);
		return 0;
	case FEATURE_ACQUISITIONSTOP:
		command(1);
		return 0;
	case FEATURE_TLPARAMSLOCKED:
		m_tllocked = value & 1;
		return 0;
	default:
		return STATUS_WRITEPROTECT;
	}
}

// Takes over the image size the register space reports. A space that reports none leaves the
// configured size in force.
void u3vcam::follow_geometry()
{
	u3v_streamgeometry g;
	if (!m_space || !m_space->streamgeometry(g))
		return;
	// Leaves early when nothing changed, because seeding would wipe the transfer sizes the host
	// has written.
	if (g.imagebytes == m_config.imagebytes && g.framespertransfer == m_config.framespertransfer)
		return;
	m_config.imagebytes = g.imagebytes;
	m_config.framespertransfer = g.framespertransfer;
	seed_streamregisters();
}

// The next count commands are still carried out; just the status in their acknowledge is replaced.
void u3vcam::ack_status(uint16_t status, int count)
{
	std::lock_guard<std::mutex> g(lock());
	m_ackstatus = status;
	m_ackstatuscount = count;
}

// Applies to reads and writes that start at exactly this address, which then have no effect on the
// register. It holds until a status of 0 is set for the address.
void u3vcam::ack_status_at(uint64_t address, uint16_t status)
{
	std::lock_guard<std::mutex> g(lock());
	m_statusat[address] = status;
}

// The command takes effect and its answer is dropped, so a host that repeats it runs it twice.
void u3vcam::lose_acks(int count)
{
	std::lock_guard<std::mutex> g(lock());
	m_lostacks = count;
}

// Cuts the given number of bytes off the end of the acknowledge; one that is not longer than that
// becomes empty.
void u3vcam::short_acks(int bytes, int count)
{
	std::lock_guard<std::mutex> g(lock());
	m_shortbytes = bytes;
	m_shortcount = count;
}

void u3vcam::user_block(const std::vector<uint8_t> &data, uint32_t total)
{
	std::lock_guard<std::mutex> g(lock());
	// A 16-byte header with "USER" at 0 and the total at 12, then the data. The total is stored as
	// given, so a test can make it differ from the real length.
	std::vector<uint8_t> b(16, 0);
	memcpy(b.data(), "USER", 4);
	b.insert(b.end(), data.begin(), data.end());
	put32(b, 12, total);
	m_userblocks.push_back(b);
}

// Replaces the length in the payload header of this frame alone. It shows when the configured
// header has at least 16 bytes, since payload() writes no header fields otherwise.
void u3vcam::header_total(int64_t frame, uint32_t total)
{
	std::lock_guard<std::mutex> g(lock());
	m_totals[frame] = total;
}

void u3vcam::repeat_after_recovery(bool on)
{
	std::lock_guard<std::mutex> g(lock());
	m_repeat = on;
}

void u3vcam::set_register(uint64_t address, uint32_t value)
{
	std::lock_guard<std::mutex> g(lock());
	// Goes straight to memory: no write protection, no entry in register_writes() and no command
	// run. Registers that read_register() computes don't show it.
	for (int i = 0; i < 4; i++)
		m_memory[address + i] = (uint8_t)(value >> (8 * i));
}

void u3vcam::pending_acks(int count, uint16_t ms)
{
	std::lock_guard<std::mutex> g(lock());
	m_pendingacks = count;
	m_pendingms = ms;
}

// Each of the next count answers is held back and goes out just before the answer of a later
// command, which the host sees as an acknowledge with an old request number.
void u3vcam::late_acks(int count)
{
	std::lock_guard<std::mutex> g(lock());
	m_lateacks = count;
}

// While this is on, commands are carried out but get pending acknowledges in place of their
// answer. An interval of 0 or less turns it off.
void u3vcam::pending_forever(uint16_t ms, int interval)
{
	std::lock_guard<std::mutex> g(lock());
	m_foreverinterval = interval > 0 ? interval : 0;
	m_foreverms = ms;
	// No command is waiting yet; on_bulk_out() fills in the next one's request number.
	m_foreverrequest = -1;
}

// Affects the next command alone, since on_bulk_out() clears m_work when it takes it. The interval
// is at least 1 ms.
void u3vcam::pending_while(int work, uint16_t ms, int interval)
{
	std::lock_guard<std::mutex> g(lock());
	m_work = work > 0 ? work : 0;
	m_workms = ms;
	m_workinterval = interval > 0 ? interval : 1;
}

std::vector<uint8_t> u3vcam::pendingack(uint16_t request, uint16_t ms) const
{
	// 12 bytes of header, then the 4 bytes that the length at offset 8 announces: two zero bytes
	// and the time in ms at offset 14.
	std::vector<uint8_t> pending(16, 0);
	put32(pending, 0, PREFIX);
	put16(pending, 6, 0x0805);
	put16(pending, 8, 4);
	put16(pending, 10, m_config.ackrequestid >= 0 ? (uint16_t)m_config.ackrequestid : request);
	put16(pending, 14, ms);
	return pending;
}

void u3vcam::trailer_status(int64_t frame, uint16_t status)
{
	std::lock_guard<std::mutex> g(lock());
	m_trailerstatus[frame] = status;
}

std::vector<uint32_t> u3vcam::acquisition_commands() const
{
	std::lock_guard<std::mutex> g(lock());
	return m_commands;
}

std::vector<std::pair<uint64_t, std::vector<uint8_t>>> u3vcam::register_writes() const
{
	std::lock_guard<std::mutex> g(lock());
	return m_writes;
}

int64_t u3vcam::frames_sent() const
{
	std::lock_guard<std::mutex> g(lock());
	return m_streamed;
}

// Takes the lock around is_streaming(), which takes none itself. Code that already holds the lock
// must call is_streaming(), as a std::mutex can't be locked twice by one thread.
bool u3vcam::streaming() const
{
	std::lock_guard<std::mutex> g(lock());
	return is_streaming();
}

uint32_t u3vcam::sicontrol() const
{
	std::lock_guard<std::mutex> g(lock());
	return m_si;
}

bool u3vcam::in_space(uint64_t address) const
{
	// The space covers 0x10000000 bytes from its base; the end itself lies outside.
	return address >= m_config.iidc2base && address < m_config.iidc2base + 0x10000000ull;
}

bool u3vcam::is_streaming() const
{
	// The stream needs its enable bit and a source of frames, either a running acquisition or
	// image buffer mode 1.
	return (m_si & 1) && (m_acquiring || m_ibm == 1);
}

// Frames the camera holds ready, counted from its start.
int64_t u3vcam::available()
{
	if (!is_streaming())
		return m_streamed;
	int64_t produced;
	// Without a period the next frame is ready as soon as the last one has gone out.
	if (m_config.period_ms <= 0) {
		produced = m_streamed + 1;
	} else {
		const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
		// The first frame is ready at once: with m_base 5, a period of 10 ms and 25 ms gone, 5 + 2
		// + 1 = 8 frames have been produced.
		produced = m_base + ms / m_config.period_ms + 1;
	}
	// The limit counts from the latest start, not from frame 0; a negative one means no limit.
	if (m_config.maxframes >= 0 && produced > m_base + m_config.maxframes)
		produced = m_base + m_config.maxframes;
	// Keeps the count from falling behind the frames already sent, as read_register() subtracts
	// those from it.
	if (produced < m_streamed)
		produced = m_streamed;
	return produced;
}

void u3vcam::command(uint32_t value)
{
	// Values the switch ignores are recorded as well.
	m_commands.push_back(value);
	switch (value) {
	case 1:
		m_acquiring = false;
		// Drops a half-sent payload. m_streamed has not moved for it, so that frame number is sent
		// from its beginning after the next start.
		m_transfers.clear();
		m_offset = 0;
		m_current = -1;
		break;
	case 8:
	case 9:
		m_acquiring = true;
		// Frame numbers run on across starts; the new start just moves the point from which
		// period, limit and releases count.
		m_base = m_streamed;
		m_released = m_streamed;
		m_start = std::chrono::steady_clock::now();
		break;
	case 10:
		// A release counts when an unreleased frame is there, so early commands don't build up
		// credit.
		if (available() > m_released)
			m_released++;
		break;
	case 16:
		// Streaming goes on as before the stream or device reset.
		if (m_resume) {
			m_si |= 1;
			m_acquiring = true;
			m_resume = false;
		}
		break;
	default:
		break;
	}
}

uint16_t u3vcam::read_register(uint64_t address, uint8_t *data, uint32_t bytes)
{
	// A status set by ack_status_at() comes before everything else, so no register is looked up
	// and data is left as it was.
	auto st = m_statusat.find(address);
	if (st != m_statusat.end() && st->second)
		return st->second;
	// The stream's state words answer from the stream even where they lie
	// in the IIDC2 register space (its absolute addresses).
	const bool state = address == REG_FRAMEBUFFERSTATUS || address == REG_TRANSFERREADY || address == REG_HEADERSIZE;
	if (!state && in_space(address))
		return m_space->read(address - m_config.iidc2base, data, bytes);
	// The stream's sizes are those of the image the registers set now.
	if (address >= m_config.sirm && address < m_config.sirm + 0x30)
		follow_geometry();
	const u3vcam_config &c = m_config;
	const uint64_t xml = c.manifest + 0x1000;
	if (within(address, bytes, xml, m_xml.size())) {
		memcpy(data, m_xml.data() + (address - xml), bytes);
		return 0;
	}
	if (within(address, bytes, c.features, FEATURE_BYTES)) {
		// Built afresh at each read, so the payload size matches the current geometry. Eight words
		// of 4 bytes fill the 0x20 bytes of the block, and a read may start and end inside a word.
		const uint32_t words[8] = { c.width, c.height, c.pixelformat, payloadbytes(), m_acqmode, 0, 0, m_tllocked };
		memcpy(data, reinterpret_cast<const uint8_t *>(words) + (address - c.features), bytes);
		return 0;
	}
	uint32_t dynamic = 0;
	bool own = true;
	if (address == REG_FRAMEBUFFERSTATUS) {
		// Frames waiting, cut to 16 bits: those not yet sent, or in image buffer mode 1 those not
		// yet released.
		dynamic = (uint32_t)((available() - m_streamed) & 0xFFFF);
		if (m_ibm == 1)
			dynamic = (uint32_t)((available() - m_released) & 0xFFFF);
	} else if (address == REG_TRANSFERREADY) {
		dynamic = (m_ibm == 1 && available() > m_released) ? 1 : 0;
	} else if (address == m_config.sirm + 0x04) {
		dynamic = m_si;
	} else if (address == REG_TRANSFERMODE) {
		dynamic = m_config.transfermode;
	} else if (address == REG_HEADERSIZE) {
		dynamic = m_config.headerbytes;
	} else if (address == REG_ACQUISITIONCOMMAND || address == REG_IMAGEBUFFERMODE) {
		dynamic = address == REG_IMAGEBUFFERMODE ? m_ibm : 0;
	} else {
		own = false;
	}
	if (own) {
		// Clears the buffer first, so a read longer than 4 bytes gets zeros after the value.
		memset(data, 0, bytes);
		memcpy(data, &dynamic, bytes < 4 ? bytes : 4);
		return 0;
	}
	// Bytes inside a fixed block that nothing has set pass this test and read as 0 below.
	if (!mapped(address, bytes))
		return STATUS_INVALIDADDRESS;
	for (uint32_t i = 0; i < bytes; i++) {
		auto it = m_memory.find(address + i);
		data[i] = it == m_memory.end() ? 0 : it->second;
	}
	return 0;
}

uint16_t u3vcam::write_register(uint64_t address, const uint8_t *data, uint32_t bytes)
{
	// Recorded before any check, so register_writes() also holds the writes that are refused.
	m_writes.emplace_back(address, std::vector<uint8_t>(data, data + bytes));
	auto st = m_statusat.find(address);
	if (st != m_statusat.end() && st->second)
		return st->second;
	// The acquisition registers of an IIDC2 camera lie in its register
	// space: the camera takes the write there and, when it accepts it,
	// runs the stream by it.
	const bool acquisition = address == REG_ACQUISITIONCOMMAND || address == REG_IMAGEBUFFERMODE;
	if (in_space(address)) {
		const uint16_t status = m_space->write(address - m_config.iidc2base, data, bytes);
		if (status != 0 || !acquisition)
			return status;
	}
	// A write shorter than 4 bytes leaves the upper bytes of v at 0.
	uint32_t v = 0;
	memcpy(&v, data, bytes < 4 ? bytes : 4);
	if (within(address, bytes, m_config.features, FEATURE_BYTES)) {
		// Feature registers take whole, aligned words, because write_feature() compares exact
		// offsets.
		if (bytes != 4 || (address - m_config.features) % 4)
			return STATUS_INVALIDPARAMETER;
		return write_feature((uint32_t)(address - m_config.features), v);
	}
	// The ABRM takes the user-defined name, the configuration, heartbeat,
	// timestamp latch and access privilege; the rest of it, the manifest
	// and the description are read-only.
	const bool abrmwritable = within(address, bytes, 0x0184, 0x40) || within(address, bytes, 0x01E0, 0x30);
	// A write that starts in the ABRM must lie wholly inside one of the writable ranges. The gap
	// between the manifest and the description is protected too.
	if ((address < ABRM_BYTES && !abrmwritable) || within(address, bytes, m_config.manifest, 0x1000 + m_xml.size()))
		return STATUS_WRITEPROTECT;
	if (address == REG_ACQUISITIONCOMMAND) {
		command(v);
	} else if (address == REG_IMAGEBUFFERMODE) {
		m_ibm = v;
		if (v == 1) {
			// Entering mode 1 restarts the frame count as command 8 does, so no earlier frame
			// counts as held.
			m_base = m_streamed;
			m_released = m_streamed;
			m_start = std::chrono::steady_clock::now();
		}
	} else if (address == m_config.sirm + 0x04) {
		// The geometry is settled before the sizes are tested. If the image changed since the host
		// sized its transfers, seeding has reset them and a framed start is refused below.
		if ((v & 1) && !(m_si & 1))
			follow_geometry();
		// A framed stream starts only in transfers that hold it.
		if ((v & 1) && !(m_si & 1) && m_config.framed && !sizes_fit())
			return STATUS_INVALIDPARAMETER;
		m_si = v;
		if (!(v & 1)) {
			// Disabling the stream throws away the payload under way without counting it as sent.
			m_transfers.clear();
			m_offset = 0;
			m_current = -1;
		}
	} else if (address == REG_TRANSFERMODE) {
		// The register takes writes when bit 29 of the configured value is set. 0x00002000 turns
		// the mode on and any other value turns it off.
		if (!(m_config.transfermode & (1u << 29)))
			return STATUS_INVALIDPARAMETER;
		m_nowaitenabled = v == 0x00002000;
	} else {
		// Any other address is plain memory. Storing to it also makes it readable, as mapped()
		// looks for these bytes.
		for (uint32_t i = 0; i < bytes; i++)
			m_memory[address + i] = data[i];
	}
	return 0;
}

// Carries out one command and queues its acknowledge for on_bulk_in(). It returns the full length
// even for data it ignores, so the host's transfer succeeds and the missing answer is the sole
// sign. The simulated faults are applied in a fixed order, and several of them return early, so
// moving one changes how they combine.
int u3vcam::on_bulk_out(uint8_t ep, const uint8_t *data, int length)
{
	if (ep != EP_CONTROLOUT)
		return length;
	// The header of 12 bytes and the address of 8 must be there; without them or the prefix the
	// data gets no answer.
	if (length < 20 || get16(data) != (PREFIX & 0xFFFF) || get16(data + 2) != (PREFIX >> 16))
		return length;
	const uint16_t id = get16(data + 6);
	const uint16_t request = get16(data + 10);
	const uint64_t address = get64(data + 12);
	std::vector<uint8_t> ack(12, 0);
	uint16_t status = 0;
	if (id == 0x0800 && length >= 24) {
		const uint16_t n = get16(data + 22);
		std::vector<uint8_t> value(n, 0);
		// A failed read still carries n bytes after the header, so the acknowledge keeps its
		// length and the status tells the failure.
		status = read_register(address, value.data(), n);
		put16(ack, 6, 0x0801);
		put16(ack, 8, n);
		ack.insert(ack.end(), value.begin(), value.end());
	} else if (id == 0x0802) {
		// The length field counts the address as well: 12 means 4 bytes of data. A field below 8
		// wraps to a large n, such as 4 to 65532, which the next line refuses when the command is
		// shorter than that.
		const uint16_t n = (uint16_t)(get16(data + 8) - 8);
		status = n <= length - 20 ? write_register(address, data + 20, n) : STATUS_INVALIDPARAMETER;
		put16(ack, 6, 0x0803);
		put16(ack, 8, 4);
		ack.resize(16, 0);
		put16(ack, 14, n);
	} else {
		status = STATUS_NOTIMPLEMENTED;
	}
	// Comes after the command has run, so a register written keeps its new value although the host
	// is told otherwise.
	if (m_ackstatuscount > 0) {
		m_ackstatuscount--;
		status = m_ackstatus;
	}
	put32(ack, 0, PREFIX);
	put16(ack, 4, status);
	put16(ack, 10, m_config.ackrequestid >= 0 ? (uint16_t)m_config.ackrequestid : request);
	if (m_shortcount > 0) {
		m_shortcount--;
		ack.resize(ack.size() > (size_t)m_shortbytes ? ack.size() - m_shortbytes : 0);
	}
	if (m_lostacks > 0) {
		// An acknowledge dropped here has already used up one count of the status and short faults
		// above.
		m_lostacks--;
		return length;
	}
	if (m_foreverinterval > 0) {
		m_foreverrequest = request;
		m_acks.push_back(pendingack(request, m_foreverms));
		m_nextpending = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_foreverinterval);
		return length;
	}
	// Answers that came too late for their command go out ahead of this
	// one's.
	for (; !m_late.empty(); m_late.pop_front())
		m_acks.push_back(m_late.front());
	if (m_lateacks > 0) {
		m_lateacks--;
		// Queued after m_late has been emptied, so with several late answers in a row each one
		// goes out with the command after it.
		m_late.push_back(ack);
		return length;
	}
	if (m_pendingacks > 0) {
		m_pendingacks--;
		m_acks.push_back(pendingack(request, m_pendingms));
	}
	if (m_work > 0) {
		const auto now = std::chrono::steady_clock::now();
		// The answer is complete and waits in m_workack; on_bulk_in() hands it over once
		// m_workdone is reached.
		m_workack = ack;
		m_workdone = now + std::chrono::milliseconds(m_work);
		m_work = 0;
		m_foreverrequest = request;
		m_acks.push_back(pendingack(request, m_workms));
		m_nextpending = now + std::chrono::milliseconds(m_workinterval);
		return length;
	}
	m_acks.push_back(ack);
	return length;
}

std::vector<std::vector<uint8_t>> u3vcam::payload(int64_t frame) const
{
	const u3vcam_config &c = m_config;
	std::vector<uint8_t> p(payloadbytes(), 0);
	// The header fields end at byte 16, so a smaller header stays all zeros.
	if (c.headerbytes >= 16) {
		memcpy(p.data(), "IMG0", 4);
		auto t = m_totals.find(frame);
		put32(p, 12, t != m_totals.end() ? t->second : (uint32_t)p.size());
	}
	const int64_t images = (int64_t)c.imagebytes * c.framespertransfer;
	// The index runs on across the images of a bundle, so each image has its own part of the
	// pattern.
	for (int64_t i = 0; i < images; i++)
		p[c.headerbytes + i] = u3v_pattern(frame, i);
	// One buffer serves as footer inside the payload or as separate trailer; the footer wins when
	// both are configured.
	std::vector<uint8_t> footer(c.footerbytes ? c.footerbytes : c.trailerbytes, 0);
	// 18 bytes are needed because the index at offset 16 takes two. The index is the frame
	// number's low 16 bits, so it wraps to 0 at frame 65536.
	if (footer.size() >= 18 && c.indexform != 0) {
		const uint16_t index = (uint16_t)frame;
		if (c.indexform == 1) {
			put16(footer, 2, 0xFFFF);
			put16(footer, 6, 0xFFFF);
			// This form has the high byte first: frame 258 (0x0102) gives 1 at offset 12 and 2 at
			// 13. The other form puts the low byte first, 2 at offset 16 and 1 at 17.
			footer[12] = (uint8_t)(index >> 8);
			footer[13] = (uint8_t)index;
		} else {
			put16(footer, 0, 0xFFFF);
			put16(footer, 4, 0xFFFF);
			put16(footer, 16, index);
		}
	}
	std::vector<std::vector<uint8_t>> out;
	if (c.framed) {
		if (c.footerbytes)
			memcpy(p.data() + c.headerbytes + images, footer.data(), footer.size());
		// The payload in the transfers the host set: count of the
		// transfer size, then the two final transfers, the one that
		// ends the payload cut there or padded to its size.
		auto get = [this](uint64_t offset) {
			uint32_t v = 0;
			for (int i = 0; i < 4; i++) {
				auto it = m_memory.find(m_config.sirm + offset + i);
				v |= (uint32_t)(it == m_memory.end() ? 0 : it->second) << (8 * i);
			}
			return v;
		};
		out.push_back(leader(frame));
		size_t at = 0;
		auto piece = [&](uint32_t size) {
			// A size of 0 adds no transfer, and once the payload is used up the remaining pieces
			// fall away.
			if (size == 0 || at >= p.size())
				return;
			// With 45056 bytes left and a final transfer of 46080, n is 45056; with padfinal the
			// transfer is then filled up to 46080. at moves by n, so the padding is not counted as
			// payload.
			const size_t n = p.size() - at < size ? p.size() - at : size;
			out.emplace_back(p.begin() + at, p.begin() + at + n);
			if (c.padfinal)
				out.back().resize(size, PADDING);
			at += n;
		};
		const uint32_t count = get(SI_TRANSFERCOUNT);
		for (uint32_t i = 0; i < count && at < p.size(); i++)
			piece(get(SI_TRANSFERSIZE));
		piece(get(SI_FINAL1));
		piece(get(SI_FINAL2));
		// Reports the bytes really placed in transfers, which is less than the payload when the
		// sizes can't hold it.
		out.push_back(trailer(frame, (uint32_t)at));
		return out;
	}
	if (c.footerbytes) {
		memcpy(p.data() + c.headerbytes + images, footer.data(), footer.size());
		out.push_back(p);
	} else {
		out.push_back(p);
		if (c.trailerbytes)
			out.push_back(footer);
	}
	return out;
}

std::vector<uint8_t> u3vcam::leader(int64_t frame) const
{
	// framedleader must be at least 40, since the height is written to bytes 36 to 39.
	std::vector<uint8_t> l(m_config.framedleader, 0);
	put32(l, 0, LEADER);
	put16(l, 6, (uint16_t)m_config.framedleader);
	put64(l, 8, (uint64_t)frame);
	put16(l, 18, 0x0001);
	// The time rises by 1000000 per frame and starts at 1000000, so frame 0 doesn't carry a zero.
	put64(l, 20, (uint64_t)(frame + 1) * 1000000u);
	put32(l, 28, m_config.pixelformat);
	put32(l, 32, m_config.width);
	put32(l, 36, m_config.height);
	return l;
}

std::vector<uint8_t> u3vcam::trailer(int64_t frame, uint32_t valid) const
{
	// framedtrailer must be at least 32, since the last field ends there.
	std::vector<uint8_t> t(m_config.framedtrailer, 0);
	put32(t, 0, TRAILER);
	put16(t, 6, (uint16_t)m_config.framedtrailer);
	put64(t, 8, (uint64_t)frame);
	auto st = m_trailerstatus.find(frame);
	put16(t, 16, st == m_trailerstatus.end() ? 0 : st->second);
	put64(t, 20, valid);
	put32(t, 28, m_config.height);
	return t;
}

// Answers one read of the host: queued acknowledges on the control endpoint, payload transfers on
// the stream endpoint. USBSIM_PENDING means there is nothing to give yet. m_current tells what is
// under way: a frame number, -1 for nothing, -2 for a repeated frame, -3 for a user block;
// finishing a transfer list advances m_streamed for a frame number alone.
int u3vcam::on_bulk_in(uint8_t ep, uint8_t *data, int length)
{
	if (ep == EP_CONTROLIN) {
		// The command kept waiting gets its next pending acknowledge
		// when the last one's interval is over.
		if (m_acks.empty() && m_foreverinterval > 0 && m_foreverrequest >= 0 &&
		    std::chrono::steady_clock::now() >= m_nextpending) {
			m_acks.push_back(pendingack((uint16_t)m_foreverrequest, m_foreverms));
			m_nextpending = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_foreverinterval);
		}
		// The busy command's answer once its work is done, pending
		// acknowledges until then.
		if (m_acks.empty() && !m_workack.empty() && m_foreverrequest >= 0) {
			const auto now = std::chrono::steady_clock::now();
			if (now >= m_workdone) {
				// Clearing m_workack and the request number ends the wait, so the command gets
				// exactly one real answer.
				m_acks.push_back(m_workack);
				m_workack.clear();
				m_foreverrequest = -1;
			} else if (now >= m_nextpending) {
				m_acks.push_back(pendingack((uint16_t)m_foreverrequest, m_workms));
				m_nextpending = now + std::chrono::milliseconds(m_workinterval);
			}
		}
		if (m_acks.empty())
			return USBSIM_PENDING;
		// An acknowledge longer than one URB goes out in pieces.
		const std::vector<uint8_t> &a = m_acks.front();
		const size_t left = a.size() - m_ackoffset;
		// An acknowledge of 1500 bytes read with 1024 goes out as 1024 and then 476. An empty one
		// returns 0 and is removed at once.
		const size_t n = left < (size_t)length ? left : (size_t)length;
		memcpy(data, a.data() + m_ackoffset, n);
		m_ackoffset += n;
		if (m_ackoffset >= a.size()) {
			m_acks.pop_front();
			m_ackoffset = 0;
		}
		return (int)n;
	}
	if (ep != EP_STREAM)
		return USBSIM_PENDING;
	if (m_transfers.empty()) {
		// User blocks go out between payloads, ahead of the next frame and even while no stream
		// runs.
		if (!m_userblocks.empty()) {
			m_transfers.push_back(m_userblocks.front());
			m_userblocks.pop_front();
			m_current = -3;
		} else {
			if (!is_streaming())
				return USBSIM_PENDING;
			// In image buffer mode 1 a frame leaves after the host has released it; otherwise as
			// soon as it is produced.
			const int64_t limit = m_ibm == 1 ? m_released : available();
			if (m_streamed >= limit)
				return USBSIM_PENDING;
			// Builds the whole frame now, so later register changes don't touch a payload under
			// way.
			for (auto &t : payload(m_streamed))
				m_transfers.push_back(std::move(t));
			m_current = m_streamed;
		}
		m_offset = 0;
	}
	const std::vector<uint8_t> &t = m_transfers.front();
	const size_t left = t.size() - m_offset;
	// A read ending inside a packet of the transfer: that packet does not
	// fit, the read fails, and the camera has lost the payload.
	const int packet = spec().maxpacket > 0 ? spec().maxpacket : 1024;
	// With packets of 1024, a read of 1500 ends 476 bytes into a packet and fails if more than
	// 1500 bytes are left; a read of 2048 ends on a packet and succeeds.
	if (m_config.babble && left > (size_t)length && length % packet != 0) {
		m_transfers.clear();
		m_offset = 0;
		// The lost frame counts as sent, so the next read starts with the frame after it.
		if (m_current >= 0)
			m_streamed++;
		m_current = -1;
		return -EOVERFLOW;
	}
	// A transfer shorter than the URB ends it (short or empty packet).
	const size_t n = left < (size_t)length ? left : (size_t)length;
	memcpy(data, t.data() + m_offset, n);
	m_offset += n;
	if (m_offset >= t.size()) {
		m_transfers.pop_front();
		m_offset = 0;
		// A frame counts as sent when its last transfer has been read completely, trailer
		// included.
		if (m_transfers.empty()) {
			if (m_current >= 0)
				m_streamed++;
			m_current = -1;
		}
	}
	return (int)n;
}

void u3vcam::on_reset()
{
	// Must be read before the stream state is cleared below. Keeping an earlier m_resume lets two
	// resets in a row still be resumed by command 16.
	m_resume = is_streaming() || m_resume;
	m_si = 0;
	m_acquiring = false;
	m_ibm = 0;
	m_acks.clear();
	m_ackoffset = 0;
	m_late.clear();
	m_foreverrequest = -1;
	m_workack.clear();
	m_transfers.clear();
	m_offset = 0;
	m_current = -1;
}

void u3vcam::on_resetep(uint8_t ep)
{
	// Drops the acknowledges queued for the host, a half-read one included. Late answers and the
	// busy command's answer stay and can still arrive.
	if (ep == EP_CONTROLIN || ep == EP_CONTROLOUT) {
		m_acks.clear();
		m_ackoffset = 0;
		return;
	}
	if (ep != EP_STREAM)
		return;
	m_resume = is_streaming() || m_resume;
	// The payload under way is sent again from its start; with the repeat
	// fault the frame already sent comes first, once.
	const int64_t current = m_current;
	m_transfers.clear();
	m_offset = 0;
	m_current = -1;
	if (m_repeat && m_streamed > 0) {
		m_repeat = false;
		for (auto &t : payload(m_streamed - 1))
			m_transfers.push_back(std::move(t));
		// Marks the transfers as a repeat, so m_streamed stays put and the interrupted frame
		// follows afterwards.
		m_current = -2;
		// The repeat uses up the release that the interrupted frame had, so that frame waits until
		// the host releases it again.
		if (m_ibm == 1 && current >= 0 && m_released > m_streamed)
			m_released--;
	}
}
