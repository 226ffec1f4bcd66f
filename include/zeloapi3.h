/* Old function-per-feature interface of the camera control kit. */
#pragma once
