// The settings record an IIDC2 view factory reads for its camera: the
// grabber module's section, then the sub-section the grabber names.
#pragma once

class grabbase3;
struct CAMERA_REGPARAM;

void iidc2factory_read_settings(const char *sectionpath, grabbase3 *grabber, CAMERA_REGPARAM &record);
