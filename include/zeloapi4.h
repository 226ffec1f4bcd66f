/* Current interface of the camera control kit. */
#pragma once
