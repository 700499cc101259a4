x
﻿y
