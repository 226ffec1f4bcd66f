// Per-camera settings: layered registry reads and the two override steps.
#include "camera_regparam.h"

#include <string.h>

#include "qRegistry.h"
#include "zeloinitoption.h"

namespace {

// Fills a settings record in layers: registry levels from the outermost to the module's own, then
// the OEM mode, then the option words. Nearly every read offers the field's present value as the
// default, so a missing key keeps what an earlier layer set and a later layer wins where both have
// the key. For the same reason the record must be cleared or otherwise initialised before the
// first fill. The overrides run last, so what they switch on cannot be switched off by a registry
// key.
class reader
{
public:
	reader(qRegistry &reg, const char *section) : m_reg(reg), m_section(section) {}

	int32_t number(const char *key, int32_t current) { return m_reg.getLong(m_section, key, current); }
	// A one-bit field takes the lowest bit of the number read.
	unsigned bit(const char *key, unsigned current) { return (unsigned)number(key, (int)current) & 1u; }
	// Left as it was when the key is missing.
	void text(const char *key, char *field, int size)
	{
		m_reg.getString(m_section, key, field, size, nullptr);
	}
	// The current text is the default.
	void text_with_default(const char *key, char *field, int size)
	{
		// The default is copied out first because the field is also the buffer that receives the
		// result. The callers' fields hold 16 bytes, so 64 is enough for their text.
		char current[64];
		strncpy(current, field, sizeof current - 1);
		// strncpy writes no terminator when the source fills the space it was given.
		current[sizeof current - 1] = '\0';
		m_reg.getString(m_section, key, field, size, current);
	}

private:
	qRegistry &m_reg;
	const char *m_section;
};

// Maps a requested level onto the supported steps: 1 and 310 to 399 become 310, other values up to
// 220 become 220, and 221 to 309 and anything from 400 up stay as they are. So 0 gives 220, 350
// gives 310 and 400 stays 400.
int normalise_apilevel(int level)
{
	if (level <= 399) {
		// The value 1 has to be caught here, since the next test would turn it into 220.
		if (level > 309 || level == 1)
			return 310;
		if (level < 221)
			return 220;
	}
	return level;
}

} // namespace

void clear_camera_regparam(CAMERA_REGPARAM &record)
{
	// Zeroing by bytes works only while the record holds plain data; a member with a constructor
	// would be overwritten.
	memset(&record, 0, sizeof record);
	record.lostframe_margin = 100;
}

// One layer of the fill, run once for each registry level on the same record. A new key should
// pass its field as the default, as the others do, or a level without the key would wipe out what
// an outer level set. The settings argument is not used.
void _init_camera_regparam(qRegistry &reg, const char *section, CAMERA_REGPARAM &r, qXml *)
{
	reader k(reg, section);

	k.text("cmdline", r.cmdline, sizeof r.cmdline);
	k.text("trigger.source.software", r.trigger_source_software, sizeof r.trigger_source_software);
	k.text("trigger.source.external", r.trigger_source_external, sizeof r.trigger_source_external);
	r.sleeptime_transferinfo = k.number("sleeptime.transferinfo", r.sleeptime_transferinfo);

	// Only the lowest bit of a number reaches a flag: 3 turns it on, but 2 turns it off.
	r.force_support_tdi = k.bit("force.support.tdi", r.force_support_tdi);
	r.accept_smear = k.bit("accept.smear", r.accept_smear);
	r.force_support_framereadouttime = k.bit("force.support.framereadouttime", r.force_support_framereadouttime);
	r.internal_emulation = k.bit("internal.emulation", r.internal_emulation);
	r.output_mirror = k.bit("output.mirror", r.output_mirror);
	r.enable_softwaretrigger_by_level = k.bit("enable.softwaretrigger.by.level", r.enable_softwaretrigger_by_level);

	r.primary_buffer_direct = k.bit("primary.buffer.direct", r.primary_buffer_direct);
	r.disable_multitap = k.bit("disable.multitap", r.disable_multitap);
	r.fifooverflow_signal = k.bit("fifooverflow.signal", r.fifooverflow_signal);
	r.writable_internalframerate = k.bit("writable.internalframerate", r.writable_internalframerate);
	r.disable_camera_subarray = k.bit("disable.camera.subarray", r.disable_camera_subarray);
	r.disable_threadprotection_lockdata =
		k.bit("disable.threadprotection_lockdata", r.disable_threadprotection_lockdata);
	r.enable_directemgain = k.bit("enable.directemgain", r.enable_directemgain);

	r.primary_buffer_count = k.number("primary.buffer.count", r.primary_buffer_count);
	r.use_timestamp = k.number("use.timestamp", r.use_timestamp);
	r.use_tdi_as_tdi_extended = k.number("use.tdi.as.tdi_extended", r.use_tdi_as_tdi_extended);
	r.unlimited_camerafunction = k.number("unlimited.camerafunction", r.unlimited_camerafunction);
	r.lostframe_margin = k.number("lostframe.margin", r.lostframe_margin);
	r.clear_lostframetimer_at = k.number("clear.lostframetimer.at", r.clear_lostframetimer_at);
	r.enable_rotate = k.number("enable.rotate", r.enable_rotate);
	r.initialize_buffer = k.number("initialize.buffer", r.initialize_buffer);
	r.trigger_softwarestart = k.number("trigger.softwarestart", r.trigger_softwarestart);

	r.option_k60487 = k.bit("option.k60487", r.option_k60487);
	r.force_enable_softwaretrigger = k.bit("force.enable.softwaretrigger", r.force_enable_softwaretrigger);
	r.force_use_singlesnap_as_softwaretrigger =
		k.bit("force.use.singlesnap.as.softwaretrigger", r.force_use_singlesnap_as_softwaretrigger);

	k.text_with_default("override.exposure.max", r.override_exposure_max, sizeof r.override_exposure_max);
	r.internalalloc_mincount_on_normal =
		k.number("internalalloc.mincount.on.normal", r.internalalloc_mincount_on_normal);
	r.internalalloc_mincount_on_recording =
		k.number("internalalloc.mincount.on.recording", r.internalalloc_mincount_on_recording);
	r.disable_keep_exposuretime_at_changing_readout_format =
		k.number("disable.keep.exposuretime.at.changing.readout.format",
			 r.disable_keep_exposuretime_at_changing_readout_format);

	// Two opposite keys share one flag, so both are read with a default of 0 and the flag changes
	// only when exactly one is nonzero. Disable 1 with enable 0 sets it, disable 0 with enable 1
	// clears it, and 0/0 or 1/1 keeps the value from the earlier layer.
	int disable_shortest = k.number("force.disable.shortest_exposure.int", 0);
	int enable_shortest = k.number("force.enable.shortest_exposure.int", 0);
	if (disable_shortest != 0 && enable_shortest == 0)
		r.disable_shortest_exposure = 1;
	else if (disable_shortest == 0 && enable_shortest != 0)
		r.disable_shortest_exposure = 0;

	r.mosaic_control = k.number("mosaic.control", r.mosaic_control);

	r.force_disable_pixel_correction = k.bit("force.disable.pixel_correction", r.force_disable_pixel_correction);
	r.force_enable_framebundle = k.bit("force.enable.framebundle", r.force_enable_framebundle);
	r.use_sensormode_area_as_progressive =
		k.bit("use.sensormode.area.as.progressive", r.use_sensormode_area_as_progressive);
	r.disable_auto_cornerreadout = k.bit("disable.auto_cornerreadout", r.disable_auto_cornerreadout);

	r.support_digital_binning = k.number("support.digital.binning", r.support_digital_binning);
	r.driftbinning_offset = k.number("driftbinning.offset", r.driftbinning_offset);
	k.text_with_default("force.control.sensorcoolerfan", r.force_control_sensorcoolerfan,
			    sizeof r.force_control_sensorcoolerfan);

	r.enable_extended_pixelcorrect = k.bit("enable.extended.pixelcorrect", r.enable_extended_pixelcorrect);
	r.disable_lostframe_timer = k.bit("disable.lostframe.timer", r.disable_lostframe_timer);
	// A second key for the same flag. Its default is the bit just read, so it wins when both are
	// present: disable 1 with suppress 0 leaves the flag at 0.
	r.disable_lostframe_timer = k.bit("suppress.lostframe.timer", r.disable_lostframe_timer);
	r.support_splitview_emulation = k.bit("support.splitview.emulation", r.support_splitview_emulation);
	r.sensormode_normal_work_as_splitview =
		k.bit("sensormode.normal.work.as.splitview", r.sensormode_normal_work_as_splitview);
	r.control_lightsheet_direction_on_area =
		k.bit("control.lightsheet.direction.on.area", r.control_lightsheet_direction_on_area);
	r.emulate_highcontrastmode = k.bit("emulate.highcontrastmode", r.emulate_highcontrastmode);

	r.emulate_highcontrastmode_filtertype =
		k.number("emulate.highcontrastmode.filtertype", r.emulate_highcontrastmode_filtertype);
	r.emulate_imageop = k.number("emulate.imageop", r.emulate_imageop);

	r.force_extra_primary_buffer = k.bit("force.extra.primary.buffer", r.force_extra_primary_buffer);
	r.force_disable_extraction_limitation =
		k.bit("force.disable.extraction.limitation", r.force_disable_extraction_limitation);
	r.force_internal_on_area_idle = k.bit("force.internal.on.area.idle", r.force_internal_on_area_idle);
	r.v3emulation_use_scanspeed_superslow =
		k.bit("v3emulation.use.scanspeed.superslow", r.v3emulation_use_scanspeed_superslow);
	r.use_multiframe_in_snap = k.bit("use.multiframe.in.snap", r.use_multiframe_in_snap);
	r.hold_priorityclass = k.bit("hold.priorityclass", r.hold_priorityclass);

	r.enable_log_subarraycondition = k.bit("enable.log.subarraycondition", r.enable_log_subarraycondition);
	r.enable_unknown_iidc2camera = k.bit("enable.unknown.iidc2camera", r.enable_unknown_iidc2camera);

	r.expand_device_buffercount = k.number("expand.device.buffercount", r.expand_device_buffercount);
	r.copy_buffer_threadcount = k.number("copy.buffer.threadcount", r.copy_buffer_threadcount);
	r.apilog_enable = k.number("apilog.enable", r.apilog_enable);
	r.enable_adjustment_mode = k.number("enable.adjustment.mode", r.enable_adjustment_mode);
	r.enable_shrink_imagedata = k.number("enable.shrink.imagedata", r.enable_shrink_imagedata);
	r.writable_distortioncorrection = k.number("writable.distortioncorrection", r.writable_distortioncorrection);
	r.alt_camerastamp_imageattribute =
		k.number("alt.camerastamp.imageattribute", r.alt_camerastamp_imageattribute);

	r.support_idprop_photonnumberresolving_mode =
		k.bit("support.idprop.photonnumberresolving.mode", r.support_idprop_photonnumberresolving_mode);
	r.embedded_linefooter = k.bit("embedded.linefooter", r.embedded_linefooter);
	r.disable_block_nobuffering_recording =
		k.bit("disable.block.nobuffering.recording", r.disable_block_nobuffering_recording);

	r.disable_recording = k.number("disable.recording", r.disable_recording);

	r.disable_imagingdevice_footer = k.bit("disable.imagingdevice.footer", r.disable_imagingdevice_footer);
	r.visible_primarybuffer_totalbytes =
		k.bit("visible.primarybuffer.totalbytes", r.visible_primarybuffer_totalbytes);

	r.initialize_primarybuffer_totalbytes =
		k.number("initialize.primarybuffer.totalbytes", r.initialize_primarybuffer_totalbytes);

	// The property API level always comes from the root section.
	int level = reg.getLong(nullptr, "enable.property2", g_minimum_support_apiver);
	// A level of 0 is replaced by the minimum unless the disable key is nonzero. With that key set
	// the 0 stays, and the step below turns it into 220.
	if (level == 0 && reg.getLong(nullptr, "disable.property2", 0) == 0)
		level = g_minimum_support_apiver;
	// Unlike the other fields, this one does not start from the record's present value, so the
	// last level filled decides it.
	r.property_apilevel = normalise_apilevel(level);
}

// A null path skips the registry altogether, but the OEM mode and option words are still applied.
void init_camera_regparam(const char *path, const char *section, CAMERA_REGPARAM &record, qXml *settings,
			  unsigned inherit)
{
	if (path != nullptr) {
		size_t len = strlen(path);
		// The limit leaves room for the terminator in the 256-byte copy. A longer path gets no
		// parent levels but is still read itself further down.
		if (inherit && len < 256) {
			char buf[256];
			size_t o = 0;
			for (size_t i = 0; i < len; i++) {
				// Doubled backslashes are reduced to one so that the search for the marker and the
				// split into levels work on single separators. Looking one character ahead is
				// within bounds, as the last step sees the terminator.
				if (path[i] == '\\' && path[i + 1] == '\\')
					i++;
				buf[o++] = path[i];
			}
			buf[o] = '\0';
			const char *marker = strstr(buf, "\\Modules\\");
			if (marker != nullptr) {
				// Parent levels, outermost first: up to "...\Modules", then
				// each further level above the full path.
				for (size_t i = (size_t)(marker - buf) + 8; i + 1 < o; i++) {
					// The scan begins at the backslash that closes "\Modules", 8 characters after
					// the marker's start, and skips one at the very end of the path. For
					// "X\Modules\a\b" it reads "X\Modules" and "X\Modules\a"; the full path
					// follows after the loop.
					if (buf[i] != '\\')
						continue;
					// Cuts the copy in place to name this level. The backslash must be put back
					// before the scan goes on, or the deeper levels would end here as well.
					buf[i] = '\0';
					qRegistry parent(buf, 0);
					// Parent levels are read from their root; the section name applies to the full
					// path only.
					_init_camera_regparam(parent, nullptr, record, settings);
					buf[i] = '\\';
				}
			}
		}
		qRegistry reg(path, 0);
		// A named section that does not exist is not read at all, so the record keeps the parents'
		// values, the property level among them.
		if (section == nullptr || reg.is_exist_section(section))
			_init_camera_regparam(reg, section, record, settings);
	}
	// These two come after every registry read so that they take precedence over it.
	record.overwrite_by_viewoemmode((int)g_zeloinitoption.oemmode);
	record.overwrite_by_initoption(g_zeloinitoption.get_optionarray(), g_zeloinitoption.get_optioncount());
}

// Each bit is tested on its own, so several can apply in one call. Fields with other uses are
// changed by OR to keep the bits a key has set.
void CAMERA_REGPARAM::overwrite_by_viewoemmode(int mode)
{
	uint32_t m = (uint32_t)mode;
	if (m & 0x10)
		trigger_softwarestart |= 0x100;
	if (m & 0x20)
		quicklock |= 1;
	if (m & 0x2000)
		oemflag = 1;
	if (m & 0x8000)
		disable_lostframe_timer = 1;
	if (m & 0x10000)
		hold_priorityclass = 1;
	// Supplies 16 only where the registry left the count at 0; a configured count of 4 stays 4.
	if ((m & 0x40000000) && expand_device_buffercount == 0)
		expand_device_buffercount = 16;
}

void CAMERA_REGPARAM::overwrite_by_initoption(const int *words, int count)
{
	if (words == nullptr)
		return;
	// A 0 ends the list even when the count says more, and words without a case are passed over.
	for (int i = 0; i < count && words[i] != 0; i++) {
		switch (words[i]) {
		case 0xFF0081:
			quicklock |= 1;
			break;
		case 0x20001:
			support_splitview_emulation = 1;
			break;
		case 0xFF0082:
			force_extra_primary_buffer = 1;
			break;
		case 0xFF0083:
			directio_highoffset = 1;
			break;
		default:
			break;
		}
	}
}

// The count passed on is the largest int, so only a 0 word stops the walk and the array must
// contain one.
void CAMERA_REGPARAM::overwrite_by_initoption(const int *words)
{
	// The module's own arrays end with the end mark.
	overwrite_by_initoption(words, 0x7FFFFFFF);
}
