/*
 * The simulated grabber's GenICam side: the camera description it loads
 * into a simulated GenICam camera, installed as the grabber's feature node,
 * and the block transfers of camera memory that reach that camera.
 */
#include "grabsim.h"

#include <stdio.h>

#include "genicamsim.h"
#include "grabsim_settings.h"

void grabsim::load_genicam(qRegistry *reg, int index, const std::string &folder)
{
	grabsimsettings::settings s(reg, index);
	std::string path = s.get_text("genicam.camera");
	if (path.empty())
		return;
	if (path[0] != '/')
		path = folder + path;
	genicamsim *camera = new genicamsim;
	// A description that does not load leaves a camera without features,
	// which a test sees as a camera that refuses every name.
	std::string error;
	if (!camera->load(path, &error))
		fprintf(stderr, "grabsim: %s\n", error.c_str());
	install_genicamnode(camera);
	m_genicam_camera = camera;
}

int grabsim::gige_readmemory(uint64_t address, void *data, int bytes, int flags)
{
	if (m_genicam_camera == nullptr)
		return grabimpl::gige_readmemory(address, data, bytes, flags);
	return m_genicam_camera->read_memory(address, data, bytes);
}

int grabsim::gige_writememory(uint64_t address, void *data, int bytes, int flags)
{
	if (m_genicam_camera == nullptr)
		return grabimpl::gige_writememory(address, data, bytes, flags);
	return m_genicam_camera->write_memory(address, data, bytes);
}
